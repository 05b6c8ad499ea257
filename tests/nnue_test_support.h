// Nets and positions for the tests of the net's inference and its trainer: random nets of any
// width (tests/nnue_test_nets.h), boards from FEN and a table of positions.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/rutiny.h"
#include "search/strong/board.h"
#include "search/strong/nnue/network.h"
#include "tests/nnue_test_nets.h"

inline strong::TBoard NnueBoard(const std::string& fen) {
  Tpozice pozice{};
  EXPECT_EQ(CtiFEN(fen, pozice), "") << fen;
  EXPECT_TRUE(strong::TBoard::Representable(pozice)) << fen;
  strong::TBoard board;
  board.Set(pozice);
  return board;
}

// Positions of every phase, side to move and material balance; with castling rights and an
// en-passant square where a move list needs them.
inline const char* const NnuePositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "k7/8/8/8/8/8/P7/2B3K1 w - - 0 1",
    "8/8/4k3/8/8/3K4/8/8 b - - 0 1",
    "4k3/8/8/8/8/8/8/4K2Q w - - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
};
