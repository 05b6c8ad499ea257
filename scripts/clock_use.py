#!/usr/bin/env python3
"""How an engine spent its clock, from the time comments of a PGN file that XBoard saved.

    scripts/clock_use.py GAMES.pgn [--engine NAME] [--period MOVES]

XBoard writes after every move a comment such as {+0.27/7 1.2}: the score, the depth and the
seconds the move took (no seconds when it took less than a twentieth). For every game the engine
(default: Quorlin) played, the script prints the seconds it used in each period of the clock
(from the TimeControl tag "40/60", or --period) and in each phase of the period (its moves 1-25
and 26-40; without a period, moves 1-25, 26-40 and after), then the same figures summed over all
games, and every game lost on time.

A move without a time comment (a book move that XBoard did not annotate) counts as 0 seconds.
Exit code 0, or 1 when a game was lost on time by the engine, 2 for wrong arguments.

    scripts/clock_use.py GAMES.pgn --debug XBOARD.debug

adds the milliseconds of every move from XBoard's debug log (the comments are rounded to a tenth
of a second, too coarse for bullet games): for each of the two engines XBoard ran (the first and
the second), the time from the line that gave it the move to make ("go", or "usermove" with the
opponent's move) to its "move", as XBoard counts it against the clock, by the phases of its
moves in each game (1-25, 26-40, after), the longest, and the lowest clock XBoard told it
("time", in centiseconds) before a move.
"""
import argparse
import re
import sys

TAG = re.compile(r'^\[(\w+)\s+"(.*)"\]\s*$')
TOKEN = re.compile(r'\{[^}]*\}|;[^\n]*|\S+')
MOVE_NUMBER = re.compile(r'^\d+\.+$|^\d+\.+(?=\S)')
RESULT = {'1-0', '0-1', '1/2-1/2', '*'}
TIMED = re.compile(r'^\s*(?:[+-]?\d+(?:\.\d+)?/\d+)?\s*(\d+(?:\.\d+)?)?\s*$')
FIRST_PHASE = 25  # the opening and middlegame of a period: its moves 1-25
SECOND_PHASE_END = 40


def read_games(text):
    """The games of a PGN text: (tags, list of (move, seconds or None), termination comment)."""
    games, tags, movetext = [], {}, []

    def finish():
        if tags or movetext:
            games.append(parse_moves(dict(tags), ' '.join(movetext)))

    for line in text.splitlines():
        match = TAG.match(line)
        if match:
            if movetext:
                finish()
                tags.clear()
                movetext.clear()
            tags[match.group(1)] = match.group(2)
        elif line.strip() and not line.startswith('%'):
            movetext.append(line)
    finish()
    return games


def parse_moves(tags, movetext):
    moves, termination, depth = [], '', 0
    for token in TOKEN.findall(movetext):
        if token.startswith('{'):
            body = token[1:-1]
            if depth:
                continue
            timed = TIMED.match(body)
            if timed and moves and moves[-1][1] is None and body.strip():
                moves[-1] = (moves[-1][0], float(timed.group(1) or 0))
            else:
                termination = body.strip()
        elif token.startswith(';'):
            continue
        elif token == '(':
            depth += 1
        elif token == ')':
            depth = max(0, depth - 1)
        elif depth or token in RESULT or token.startswith('$'):
            continue
        else:
            san = MOVE_NUMBER.sub('', token)
            if san:
                moves.append((san, None))
    return tags, moves, termination


DEBUG_LINE = re.compile(r'^(\d+) ([<>])(first |second): ?(.*)$')
PHASES = ((1, FIRST_PHASE), (FIRST_PHASE + 1, SECOND_PHASE_END), (SECOND_PHASE_END + 1, None))


def read_debug(text):
    """Per engine ('first', 'second'): the (move index in its game, milliseconds) of every move and
    the clocks (centiseconds) XBoard told it before a move."""
    engines = {name: {'moves': [], 'clocks': [], 'index': 0, 'start': None, 'clock': None}
               for name in ('first', 'second')}
    for line in text.splitlines():
        match = DEBUG_LINE.match(line)
        if not match:
            continue
        stamp, direction, name, body = int(match.group(1)), match.group(2), match.group(3).strip(), match.group(4)
        engine = engines[name]
        if direction == '>':
            if body == 'new':
                engine['index'], engine['start'], engine['clock'] = 0, None, None
            elif body.startswith('time '):
                engine['clock'] = int(body.split()[1]) if body.split()[1].lstrip('-').isdigit() else None
            elif body == 'go' or body.startswith('usermove'):
                engine['start'] = stamp
        elif body.startswith('move ') and engine['start'] is not None:
            engine['index'] += 1
            engine['moves'].append((engine['index'], stamp - engine['start']))
            if engine['clock'] is not None:
                engine['clocks'].append(engine['clock'])
            engine['start'] = None
    return engines


def report_debug(path):
    try:
        with open(path, encoding='utf-8', errors='replace') as source:
            engines = read_debug(source.read())
    except OSError as error:
        print(f'{path}: {error.strerror}', file=sys.stderr)
        return False
    for name, engine in engines.items():
        moves = engine['moves']
        if not moves:
            print(f'The {name} engine: no moves in {path}.')
            continue
        total = sum(ms for _, ms in moves)
        print(f'The {name} engine: {len(moves)} moves, {total / len(moves):.0f} ms a move, the longest '
              f'{max(ms for _, ms in moves)} ms, its lowest clock {min(engine["clocks"], default=0) / 100:.2f} s')
        for first, last in PHASES:
            phase = [ms for index, ms in moves if index >= first and (last is None or index <= last)]
            if phase:
                print(f'  moves {first}-{last or ""}: {len(phase)} moves, {sum(phase) / len(phase):.0f} ms a move')
    return True


def period_of(tags, given):
    if given:
        return given
    match = re.match(r'^(\d+)/', tags.get('TimeControl', ''))
    return int(match.group(1)) if match else 0


def main():
    parser = argparse.ArgumentParser(description='How an engine spent its clock, from a PGN of XBoard.')
    parser.add_argument('pgn')
    parser.add_argument('--engine', default='Quorlin')
    parser.add_argument('--period', type=int, default=0, help='moves per period (default: from TimeControl)')
    parser.add_argument('--debug', help="XBoard's debug log of the same games: milliseconds per move")
    arguments = parser.parse_args()
    try:
        with open(arguments.pgn, encoding='utf-8', errors='replace') as source:
            games = read_games(source.read())
    except OSError as error:
        print(f'{arguments.pgn}: {error.strerror}', file=sys.stderr)
        return 2

    forfeits = 0
    totals = {}  # (period, phase) -> [seconds, moves, games]
    for number, (tags, moves, termination) in enumerate(games, 1):
        white, black = tags.get('White', '?'), tags.get('Black', '?')
        if arguments.engine not in (white, black):
            continue
        fen = tags.get('FEN', '')
        black_first = len(fen.split()) > 1 and fen.split()[1] == 'b'
        first = 1 if (arguments.engine == black) != black_first else 0  # the engine's first ply
        own = [seconds or 0.0 for _, seconds in moves[first::2]]
        period = period_of(tags, arguments.period)
        # Without a period the whole game is one, and its phases are moves 1-25, 26-40 and after.
        span = period or max(len(own), 1)
        bounds = [FIRST_PHASE, period] if period else [FIRST_PHASE, SECOND_PHASE_END]
        lost = arguments.engine == white and tags.get('Result') == '0-1' or \
            arguments.engine == black and tags.get('Result') == '1-0'
        on_time = lost and re.search(r'time|flag', termination, re.IGNORECASE) is not None
        forfeits += on_time
        print(f'Game {number} ({white} - {black}, {tags.get("Result", "*")}): {len(own)} moves, '
              f'{sum(own):.1f} s{"  LOST ON TIME" if on_time else ""}')
        for start in range(0, len(own), span):
            part = own[start:start + span]
            edges = [0] + [edge for edge in bounds if edge < len(part)] + [len(part)]
            phases = [(edges[i], part[edges[i]:edges[i + 1]]) for i in range(len(edges) - 1)]
            detail = ', '.join(f'{start + first + 1}-{start + first + len(seconds)}: {sum(seconds):.1f} s'
                               for first, seconds in phases)
            print(f'  moves {start + 1}-{start + len(part)}: {sum(part):.1f} s ({detail})')
            for phase, (_, seconds) in enumerate(phases):
                entry = totals.setdefault((start // span, phase), [0.0, 0, 0])
                entry[0] += sum(seconds)
                entry[1] += len(seconds)
                entry[2] += 1
    if not totals:
        print(f'No game of {arguments.engine} in {arguments.pgn}.')
    for (period_index, phase), (seconds, count, game_count) in sorted(totals.items()):
        print(f'Period {period_index + 1}, phase {phase + 1}: {seconds:.1f} s over {count} moves in '
              f'{game_count} games, {seconds / game_count:.1f} s a game, {seconds / count:.2f} s a move')
    print(f'Lost on time: {forfeits}')
    if arguments.debug and not report_debug(arguments.debug):
        return 2
    return 1 if forfeits else 0


if __name__ == '__main__':
    sys.exit(main())
