#!/usr/bin/env python3
"""Makes a file of balanced opening positions for matches, with Quorlin's own strong search:

    scripts/make_openings.py ENGINE COUNT [--plies N] [--seed S] [--jobs J] [--margin CP] > openings.fen

Each opening is a walk from the start position: at every ply the engine searches the position with
several lines (MultiPV), and one of the lines within a few centipawns of the best is drawn at
random, so the openings are moves a player might choose, not random noise. After the walk's plies
(default 8) the position is searched deeper and kept when its score lies within +-margin
centipawns (default 40) of equality and it has not been kept before. Kept positions are written as
FEN lines (XBoard reads them with -lpf FILE; -lpi -2 plays each with both colours), in the order of
their walk numbers, so the same engine, count and seed give the same file.

data/match_openings.fen was made with `scripts/make_openings.py build-test/quorlin 1000 --jobs 3 --seed 2027`.
"""
import argparse
import concurrent.futures
import random
import subprocess
import sys

WALK_DEPTH = 10
WALK_LINES = 6
WALK_MARGIN = 25  # centipawns below the best line that a walk may still choose
CHECK_DEPTH = 14


class Engine:
    """A Quorlin process spoken to through UCI, as a GUI would."""

    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.send('uci')
        self.wait_for('uciok')
        for option in ('Search value Strong', 'Own Book value false', f'MultiPV value {WALK_LINES}'):
            self.send('setoption name ' + option)

    def send(self, line):
        self.process.stdin.write(line + '\n')
        self.process.stdin.flush()

    def wait_for(self, word):
        lines = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError('the engine ended unexpectedly')
            line = line.strip()
            lines.append(line)
            if line.split(' ', 1)[0] == word:
                return lines

    def lines(self, moves, depth, count):
        """The engine's best lines of the position after the moves: (score in cp, first move, fen)."""
        self.send(f'setoption name MultiPV value {count}')
        self.send('position startpos' + (' moves ' + ' '.join(moves) if moves else ''))
        self.send(f'go depth {depth}')
        best = {}
        for line in self.wait_for('bestmove'):
            words = line.split()
            if words[:1] != ['info'] or 'pv' not in words or 'score' not in words:
                continue
            if 'depth' not in words or int(words[words.index('depth') + 1]) != depth:
                continue
            if 'lowerbound' in words or 'upperbound' in words:
                continue
            line_number = int(words[words.index('multipv') + 1]) if 'multipv' in words else 1
            kind, value = words[words.index('score') + 1:words.index('score') + 3]
            score = int(value) if kind == 'cp' else (100000 if int(value) > 0 else -100000)
            best[line_number] = (score, words[words.index('pv') + 1])
        return [best[k] for k in sorted(best)]

    def fen(self, moves):
        self.send('position startpos' + (' moves ' + ' '.join(moves) if moves else ''))
        self.send('showboard fen')
        self.send('isready')
        fen = None
        for line in self.wait_for('readyok'):
            # The console's lines come as "info string ..." under UCI.
            if line.startswith('info string '):
                line = line[len('info string '):]
            if line.count('/') == 7:
                fen = line
        return fen

    def close(self):
        self.send('quit')
        self.process.wait(timeout=10)


def walk(engine_path, number, seed, plies, margin):
    """Walk number `number`: the FEN of its position when balanced, else None."""
    rng = random.Random(seed * 1000003 + number)
    engine = Engine(engine_path)
    try:
        moves = []
        for _ in range(plies):
            lines = engine.lines(moves, WALK_DEPTH, WALK_LINES)
            if not lines:
                return None
            top = lines[0][0]
            choices = [move for score, move in lines if score >= top - WALK_MARGIN]
            moves.append(rng.choice(choices))
        checked = engine.lines(moves, CHECK_DEPTH, 1)
        if not checked or abs(checked[0][0]) > margin:
            return None
        return engine.fen(moves)
    finally:
        engine.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('engine')
    parser.add_argument('count', type=int)
    parser.add_argument('--plies', type=int, default=8)
    parser.add_argument('--seed', type=int, default=1)
    parser.add_argument('--jobs', type=int, default=4)
    parser.add_argument('--margin', type=int, default=40)
    args = parser.parse_args()
    kept, seen, number = [], set(), 0
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        while len(kept) < args.count:
            batch = list(range(number, number + 4 * args.jobs))
            number += len(batch)
            results = pool.map(walk, [args.engine] * len(batch), batch, [args.seed] * len(batch),
                               [args.plies] * len(batch), [args.margin] * len(batch))
            for fen in results:
                # The position without its clocks decides whether it was seen.
                if fen and ' '.join(fen.split()[:4]) not in seen and len(kept) < args.count:
                    seen.add(' '.join(fen.split()[:4]))
                    kept.append(fen)
            print(f'{len(kept)} of {args.count} kept after {number} walks', file=sys.stderr)
    for fen in kept:
        print(fen)


if __name__ == '__main__':
    main()
