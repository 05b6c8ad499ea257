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

UCI and USI sessions are also judged by what they print: every "go" ends in exactly one
"bestmove" (one refused with "Engine is running." gets none, the running search answers),
"bestmove 0000" comes only after "No move available.", the scores of info lines are "cp" or
"mate" only, no "currmove" line names a move before the search has one, and a scenario's search
answers with one of the moves it allows (with the strong search, the null move of a root without
moves comes after the score that tells mate from stalemate). The scenarios mixed into them are the
situations that found faults before: duplicate, unknown and empty searchmoves, commands right after
"go" (a new game or position, options, stop), a second "go" or another command while a best move is
held, a single legal move, a root without moves, threads above the core count, hash sizes changed
during searches and a table of gigabytes made and emptied. Some of them wait a little between
lines, as an interface does; a replay file keeps each wait as a comment line ("# pause 0.2", which
the program skips), and --replay FILE plays one again with its waits.
"""
import argparse
import os
import random
import re
import subprocess
import threading
import time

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


# Positions the scenarios search, with what they allow for an answer.
MATE_IN_ONE = '7k/8/6K1/8/8/8/8/R7 w - - 0 1'           # a1a8 mates
BACK_RANK = '6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1'      # d1d8 mates
MATED = '7k/5QQ1/8/8/8/8/8/K7 b - - 0 1'                 # no legal move
STALEMATE = '7k/5Q2/6K1/8/8/8/8/8 b - - 0 1'             # no legal move, not in check
ONE_MOVE = '7k/8/8/8/8/8/6q1/7K w - - 0 1'               # h1g2, the only legal move
# The option names: USI drops the blanks and has its own name for the table.
OPTION = {'uci': {'Hash': 'Hash', 'Own Book': 'Own Book'}, 'usi': {'Hash': 'USI_Hash', 'Own Book': 'OwnBook'}}


class Pause(float):
    """A wait between two lines, in seconds (a replay file writes it as "# pause SECONDS")."""


def pause(rng, longest=0.3):
    return Pause(round(rng.uniform(0.0, longest), 3))


def scenario(rng, kind):
    """Lines of one scenario and, for each "go" in it, the moves its answer may be (None: any)."""
    option = OPTION[kind]
    hash_line = 'setoption name {} value {}'.format(option['Hash'], rng.choice([1, 2, 16, 64, 256]))
    threads_line = 'setoption name Threads value {}'.format(
        rng.choice([(os.cpu_count() or 2) + 1, 2 * (os.cpu_count() or 2), 64, 256]))
    pick = rng.randrange(9)
    if pick == 0:
        # Refused lines: each is answered at once, with the null move only where no move is legal.
        position, allowed = rng.choice([('startpos', None), ('fen ' + BACK_RANK, None), ('fen ' + MATED, {'0000'})])
        return ['position ' + position,
                rng.choice(['go depth 1 searchmoves e2e4 e2e4', 'go depth 2 searchmoves f2f3 F2F3',
                            'go searchmoves zz', 'go depth 1 searchmoves a1a8', 'go movetime abc', 'go bogus',
                            'go', 'go depth 2 searchmoves e2e4 xyz'])], [allowed]
    if pick == 1:
        # A restricted search and at once a new game or position, an option, or nothing.
        lines = ['setoption name {} value false'.format(option['Own Book']), 'position startpos',
                 'go infinite searchmoves f2f3 c2c3']
        lines += rng.sample(['ucinewgame' if kind == 'uci' else 'usinewgame', 'position fen ' + MATE_IN_ONE,
                             'position startpos moves e2e4', hash_line, 'isready'], rng.randint(0, 2))
        return lines + [pause(rng), 'stop'], [{'f2f3', 'c2c3'}]
    if pick == 2:
        # "searchmoves" without a limit or without a move: an analysis until stop.
        go, allowed = rng.choice([('go searchmoves g1f3 b1c3', {'g1f3', 'b1c3'}), ('go searchmoves', None)])
        return ['position startpos', go, pause(rng), 'stop'], [allowed]
    if pick == 3:
        # A search that ends by itself (a mate) holds or reports its move; a second "go" follows.
        first = rng.choice(['go infinite', 'go ponder wtime 500 btime 500', 'go depth 3'])
        return ['position fen ' + MATE_IN_ONE, first, pause(rng, 0.5), 'go movetime 10', pause(rng), 'stop'], \
            [{'a1a8'}, {'a1a8'}]
    if pick == 4:
        # Many threads, stopped soon (perhaps before the mate is seen: any legal move then).
        return [threads_line, 'position fen ' + BACK_RANK, 'go infinite', pause(rng), 'stop',
                'setoption name Threads value 1'], [None]
    if pick == 5:
        # The table's size changed while a search runs.
        return ['position startpos', 'go infinite', pause(rng, 0.1), hash_line, pause(rng, 0.1), 'stop'], [None]
    if pick == 6:
        # A single legal move, or none (mate, stalemate).
        position, go, allowed = rng.choice([(ONE_MOVE, 'go wtime 1000 btime 1000', {'h1g2'}),
                                            (MATED, 'go depth 3', {'0000'}), (STALEMATE, 'go movetime 50', {'0000'})])
        return ['position fen ' + position, go], [allowed]
    if pick == 7:
        # A best move held after a search that ended by itself, and another command before "stop" or
        # the next "go" (a refused one too): the held move answers its own "go" first. The wait is
        # long enough for the mate in one to be found also under the sanitizers.
        first = rng.choice(['go infinite', 'go ponder wtime 500 btime 500'])
        following = rng.choice(['position startpos', 'ucinewgame' if kind == 'uci' else 'usinewgame', hash_line,
                                'go bogus', 'go movetime 10'])
        lines = ['position fen ' + MATE_IN_ONE, first, Pause(1.0), following]
        if is_go(following):
            return lines, [{'a1a8'}, {'a1a8'}]
        return lines + ['stop'], [{'a1a8'}]
    # A table of gigabytes, made and emptied between searches (it is never searched here).
    return [hash_line.rsplit(' ', 1)[0] + ' 4096', 'isready', 'ucinewgame' if kind == 'uci' else 'usinewgame',
            'isready', hash_line.rsplit(' ', 1)[0] + ' 16'], []


def session(seed, strong=False, threads=None):
    """The kind, the lines (with pauses) and, by line index, the moves a "go" may answer."""
    rng = random.Random(seed)
    kind = rng.choice(list(WORDS))
    lines = list(OPENING[kind]) + (STRONG[kind] if strong else [])
    allowed = {}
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
        if rng.random() < 0.12 and kind in OPTION:
            scenario_lines, answers = scenario(rng, kind)
            gos = [k for k, line in enumerate(scenario_lines) if not isinstance(line, Pause) and is_go(line)]
            for k, moves in zip(gos, answers):
                if moves is not None:
                    allowed[len(lines) + k] = moves
            lines += scenario_lines
    if rng.random() < 0.5:
        lines.append('quit')
    return kind, lines, allowed


def program_lines(text):
    """The lines the program reads from a text: split at CR, LF or CR LF."""
    return re.split(r'\r\n|\r|\n', text)


def is_go(line):
    """Whether the program runs the line as "go": its first word, up to a blank, in any case."""
    return line.split(' ')[0].lower() == 'go'


def replay_text(lines):
    return ''.join((f'# pause {line}' if isinstance(line, Pause) else line) + '\n' for line in lines)


def read_replay(data):
    """A replay file's lines, its pause comments as pauses again."""
    lines = []
    for line in data.decode('latin-1').split('\n')[:-1]:
        lines.append(Pause(line[len('# pause '):]) if line.startswith('# pause ') else line)
    return lines


def run(program, lines, timeout):
    """Feeds the lines (waiting at each pause) and returns (exit status, output, errors)."""
    process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    streams = {}

    def drain(name, stream):
        streams[name] = stream.read()

    readers = [threading.Thread(target=drain, args=(name, stream), daemon=True)
               for name, stream in (('out', process.stdout), ('err', process.stderr))]
    for reader in readers:
        reader.start()
    deadline = time.monotonic() + timeout
    try:
        for line in lines:
            if isinstance(line, Pause):
                time.sleep(line)
                continue
            process.stdin.write((line + '\n').encode('latin-1'))
            process.stdin.flush()
        process.stdin.close()
    except (BrokenPipeError, OSError):
        pass
    try:
        status = process.wait(max(0.0, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        status = 'no end within the time limit'
    for reader in readers:
        reader.join()
    return status, streams.get('out', b'').decode('latin-1'), streams.get('err', b'').decode('latin-1')


SCORE = re.compile(r' score (\S+)')


def protocol_faults(lines, allowed, output, strong=False):
    """What a UCI or USI interface would find wrong in the output of the session's lines, as
    (kind, text) pairs. With the strong search (and no line that may choose the classic one), a
    scenario's root without moves must report its score."""
    faults = []
    gos = []  # the allowed answers of each "go" in order (None: any legal move)
    go_lines = []  # and its line
    for index, line in enumerate(lines):
        if isinstance(line, Pause):
            continue
        for part in program_lines(line):
            if is_go(part):
                gos.append(allowed.get(index))
                go_lines.append(part)
    out = output.splitlines()
    best = [line for line in out if line.startswith('bestmove ')]
    running = sum(1 for line in out if line == 'info string Error: Command Go: Engine is running.')
    if len(best) != len(gos) - running:
        faults.append(('bestmove count', f'{len(gos)} go, {running} refused as running, {len(best)} bestmove'))
    no_move = False
    scored = False  # a score line since the last best move
    scored_before = []  # for each best move
    for line in out:
        if line == 'info string No move available.':
            no_move = True
        elif line.startswith('bestmove '):
            if line.split(' ')[1] == '0000' and not no_move:
                faults.append(('null move', 'bestmove 0000 without "No move available."'))
            no_move = False
            scored_before.append(scored)
            scored = False
        elif line.startswith('info ') and not line.startswith('info string'):
            score = SCORE.search(line)
            if score and score.group(1) not in ('cp', 'mate'):
                faults.append(('score', 'score that is neither cp nor mate: ' + line))
            scored = scored or score is not None
            if 'currmove 0000' in line or 'currmovenumber 0' in line:
                faults.append(('currmove', 'a current move before the search has one: ' + line))
    classic_possible = any('classic' in line.lower() for line in lines if not isinstance(line, Pause))
    # The answers match the searches when no "go" was refused as running.
    if running == 0 and len(best) == len(gos):
        for moves, line, score, go in zip(gos, best, scored_before, go_lines):
            if moves is not None and line.split(' ')[1] not in moves:
                faults.append(('answer', f'{line} for "{go}" where the search allows {" ".join(sorted(moves))}'))
            if moves == {'0000'} and strong and not classic_possible and not score:
                faults.append(('no score', f'{line} without the score of the finished game'))
    return faults


def main():
    parser = argparse.ArgumentParser(description='Random command sessions against the engine.')
    parser.add_argument('program')
    parser.add_argument('sessions', type=int, nargs='?', default=1)
    parser.add_argument('--seed', type=int, default=1)
    parser.add_argument('--timeout', type=float, default=60, help='seconds a session may take')
    parser.add_argument('--search', choices=['classic', 'strong'], default='classic',
                        help='the search the sessions use (strong: chosen right after the protocol)')
    parser.add_argument('--threads', type=int, help='search threads, set right after the search is chosen')
    parser.add_argument('--replay', help='plays a replay file (with its pauses) instead of random sessions')
    arguments = parser.parse_args()
    if arguments.replay:
        with open(arguments.replay, 'rb') as replay:
            lines = read_replay(replay.read())
        status, output, errors = run(arguments.program, lines, arguments.timeout)
        print(output, end='')
        print(f'exit status {status}\n{errors[-1500:]}')
        return 0 if status == 0 else 1
    failures = 0
    kinds = {}
    for seed in range(arguments.seed, arguments.seed + arguments.sessions):
        kind, lines, allowed = session(seed, arguments.search == 'strong', arguments.threads)
        status, output, errors = run(arguments.program, lines, arguments.timeout)
        faults = []
        if status != 0 or 'Sanitizer' in errors or 'runtime error' in errors:
            faults.append(('exit', f'exit status {status}\n{errors[-1500:]}'))
        if kind in OPTION and status == 0:
            faults += protocol_faults(lines, allowed, output, arguments.search == 'strong')
        if faults:
            failures += 1
            for name in {name for name, _ in faults}:
                kinds[name] = kinds.get(name, 0) + 1
            with open(f'random_session_{seed}.txt', 'wb') as replay:
                replay.write(replay_text(lines).encode('latin-1'))
            print(f'session {seed} ({kind}): ' + '\n  '.join(text for _, text in faults), flush=True)
    tally = ', '.join(f'{name}: {count}' for name, count in sorted(kinds.items()))
    print(f'{arguments.sessions} sessions, {failures} failed' + (f' ({tally})' if tally else ''))
    return 1 if failures else 0


if __name__ == '__main__':
    raise SystemExit(main())
