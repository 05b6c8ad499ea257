#!/usr/bin/env python3
"""Feeds the engine random command sessions and reports every one that crashes, hangs or makes a
sanitizer complain. Best run against the sanitizer builds:

    scripts/random_sessions.py build-asan/quorlin 300
    TSAN_OPTIONS=halt_on_error=1 scripts/random_sessions.py build-tsan/quorlin 100 --seed 5000
    scripts/random_sessions.py build-asan/quorlin 300 --search strong
    TSAN_OPTIONS=halt_on_error=1 scripts/random_sessions.py build-tsan/quorlin 100 --search strong --threads 2

A session is the console, UCI, USI or WinBoard: a protocol's own words mixed with moves, numbers at
and beyond the integer limits, expressions, random FEN positions (kings missing or doubled, pawns on
the last ranks, rights without their pieces) and stray bytes. Each failing session is written to
random_session_SEED.txt in the current folder, so `quorlin < random_session_SEED.txt` replays it.
The program must end every session with exit code 0 within the time limit (end of input ends it).
"""
import argparse
import random
import subprocess

WORDS = {
    'uci': ['uci', 'isready', 'ucinewgame', 'position', 'startpos', 'fen', 'moves', 'go', 'stop', 'ponderhit',
            'setoption', 'name', 'value', 'register', 'later', 'debug', 'on', 'off', 'wtime', 'btime', 'winc',
            'binc', 'movestogo', 'depth', 'nodes', 'mate', 'movetime', 'infinite', 'searchmoves', 'ponder',
            'Own Book', 'Book File', 'Time Usage', 'Contempt', 'UCI_AnalyseMode', 'UCI_ShowCurrLine', 'Search',
            'Strong', 'Classic', 'Hash', 'Threads', 'MultiPV', 'Ponder', 'Clear Hash'],
    'xb': ['new', 'force', 'go', 'playother', 'white', 'black', 'level', 'st', 'sd', 'nps', 'time', 'otim',
           'usermove', '?', 'ping', 'draw', 'result', 'setboard', 'edit', 'hint', 'bk', 'undo', 'remove', 'hard',
           'easy', 'post', 'nopost', 'analyze', 'exit', '.', 'name', 'rating', 'ics', 'computer', 'pause',
           'resume', 'memory', 'cores', 'egtpath', 'option', 'random', 'accepted', 'rejected', 'variant',
           '1-0', '0-1', '1/2-1/2', '*', '{x}', 'Ponder=1', 'MultiPV=3', 'Threads=2', 'Clear Hash',
           'exclude', 'include', 'excludeall', 'includeall'],
    'usi': ['isready', 'usinewgame', 'position', 'sfen', 'startpos', 'moves', 'go', 'stop', 'ponderhit',
            'setoption', 'gameover', 'win', 'lose', 'draw', 'btime', 'wtime', 'byoyomi', 'binc', 'winc',
            'infinite', 'mate', 'ponder', 'name', 'value', 'USI_Hash', 'USI_Ponder', 'MultiPV', 'ClearHash'],
    # perft stays out: a deep walk is meant to take as long as it takes.
    'console': ['showboard', 'fen', 'eval', 'enginestate', 'debug', 'on', 'off', 'benchmark', 'basic', 'help',
                'state', 'about', 'x', 'ON'],
}
OPENING = {'uci': ['uci'], 'xb': ['xboard', 'protover 2'], 'usi': ['usi'], 'console': []}
# The lines that choose the strong search right after the opening (--search strong).
STRONG = {'uci': ['setoption name Search value Strong'], 'usi': ['setoption name Search value Strong'],
          'xb': ['option Search=Strong'], 'console': []}
# The lines that set the number of search threads after that (--threads N).
THREADS = {'uci': 'setoption name Threads value {}', 'usi': 'setoption name Threads value {}',
           'xb': 'option Threads={}', 'console': None}
GO = {'uci': 'go movetime 50', 'usi': 'go movetime 50', 'xb': 'go', 'console': 'help'}
STOP = {'uci': 'stop', 'usi': 'stop', 'xb': '?', 'console': 'enginestate'}
MOVES = ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'e1g1', 'e7e8q', 'a7a8n', 'h2h4', 'zz', 'e2e5', 'e4', 'Nf3', 'O-O',
         '0000', 'a1a1', 'e1e2', 'e7e5x']
NUMBERS = ['0', '-1', '1', '5', '100', '2147483647', '2147483648', '-2147483648', '99999999999999999999', '1e9',
           '0x10', '1:30', '40', '1.5', '(3+4)*2', '((((((((((1))))))))))', '1/0', '-0', ':', '']


def random_fen(rng):
    rows = []
    for _ in range(8):
        row, empty = '', 0
        for _ in range(8):
            if rng.random() < 0.25:
                if empty:
                    row, empty = row + str(empty), 0
                row += rng.choice('KQRBNPkqrbnp' if rng.random() < 0.8 else 'KkPp')
            else:
                empty += 1
        rows.append(row + (str(empty) if empty else ''))
    if rng.random() < 0.1:
        rows[rng.randrange(8)] += rng.choice(['1', 'p', '9', 'x'])
    return ' '.join(['/'.join(rows), rng.choice('wb'), rng.choice(['-', 'KQkq', 'K', 'kq', 'Qk', 'KQkqKQ']),
                     rng.choice(['-', '-', 'e3', 'd6', 'a3', 'h6', 'e4', 'z9'])]) + \
        rng.choice([' 0 1', ' 99 50', ' 100 1', ' -5 0', ' 0 0', '', ' 5'])


def random_token(rng, kind):
    r = rng.random()
    if r < 0.45:
        return rng.choice(WORDS[kind])
    if r < 0.6:
        return rng.choice(MOVES)
    if r < 0.75:
        return rng.choice(NUMBERS)
    if r < 0.8:
        return random_fen(rng)
    if r < 0.9:
        return ''.join(rng.choice('abcdefgh12345678 /-+*KQRBNPkqrbnp\t') for _ in range(rng.randint(0, 20)))
    return ''.join(chr(rng.randint(1, 255)) for _ in range(rng.randint(0, 8)))


def session(seed, strong=False, threads=None):
    rng = random.Random(seed)
    kind = rng.choice(list(WORDS))
    lines = list(OPENING[kind]) + (STRONG[kind] if strong else [])
    if threads is not None and THREADS[kind] is not None:
        lines.append(THREADS[kind].format(threads))
    for _ in range(rng.randint(5, 40)):
        if rng.random() < 0.15 and kind != 'console':
            position = ('setboard ' if kind == 'xb' else 'position fen ') + random_fen(rng)
            lines.append(position)
        lines.append(' '.join(random_token(rng, kind) for _ in range(rng.randint(0, 8))))
        if rng.random() < 0.1:
            lines.append(GO[kind])
        if rng.random() < 0.05:
            lines.append(STOP[kind])
    if rng.random() < 0.5:
        lines.append('quit')
    return kind, ('\n'.join(lines) + '\n').encode('latin-1')


def main():
    parser = argparse.ArgumentParser(description='Random command sessions against the engine.')
    parser.add_argument('program')
    parser.add_argument('sessions', type=int)
    parser.add_argument('--seed', type=int, default=1)
    parser.add_argument('--timeout', type=float, default=60, help='seconds a session may take')
    parser.add_argument('--search', choices=['classic', 'strong'], default='classic',
                        help='the search the sessions use (strong: chosen right after the protocol)')
    parser.add_argument('--threads', type=int, help='search threads, set right after the search is chosen')
    arguments = parser.parse_args()
    failures = 0
    for seed in range(arguments.seed, arguments.seed + arguments.sessions):
        kind, data = session(seed, arguments.search == 'strong', arguments.threads)
        try:
            run = subprocess.run([arguments.program], input=data, capture_output=True, timeout=arguments.timeout)
            status, errors = run.returncode, run.stderr.decode('latin-1')
        except subprocess.TimeoutExpired:
            status, errors = 'no end within the time limit', ''
        if status != 0 or 'Sanitizer' in errors or 'runtime error' in errors:
            failures += 1
            with open(f'random_session_{seed}.txt', 'wb') as replay:
                replay.write(data)
            print(f'session {seed} ({kind}): {status}\n{errors[-1500:]}', flush=True)
    print(f'{arguments.sessions} sessions, {failures} failed')
    return 1 if failures else 0


if __name__ == '__main__':
    raise SystemExit(main())
