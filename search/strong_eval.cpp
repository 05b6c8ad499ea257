#include "search/strong_eval.h"

#include <algorithm>
#include <cstdlib>

#include "core/ohodnot.h"

namespace {

constexpr int Smery[8][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int Skoky[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};

// Per reachable square beyond a typical count (knight, bishop, rook, queen).
constexpr int MobilitaVaha[7] = {0, 0, 45, 50, 25, 12, 0};
constexpr int MobilitaStred[7] = {0, 0, 4, 6, 6, 12, 0};
// Weight of an attack on a square next to the enemy king by piece kind.
constexpr int UtokVaha[7] = {0, 0, 2, 2, 3, 5, 0};
// The king's danger by the summed attack weights: grows faster than linearly, as defences break
// under several attackers at once.
constexpr int Nebezpeci[16] = {0, 0, 50, 120, 220, 350, 520, 720, 950, 1200, 1480, 1780, 2100, 2450, 2800, 3200};
constexpr int Tempo = 120;
// The king's pawn cover: a shield pawn one rank further than it should be, and none on the file.
constexpr int KrytDal = 80, KrytChybi = 200;
// A passed pawn by the ranks it has advanced (0 ... 7), on top of Ohodnot's own bonus; it grows as
// the pieces that could stop it leave the board.
constexpr int VolnyPesec[8] = {0, 0, 50, 100, 200, 350, 550, 0};

bool NaDesce(int x, int y) noexcept { return x >= 0 && x < 8 && y >= 0 && y < 8; }

struct TStrana {
  int mobilita = 0;
  int utoky = 0;     // summed weights of attacks on the enemy king's surroundings
  int utocniku = 0;  // pieces taking part
  bool dama = false;
};

}  // namespace

std::int32_t StrongExtraTerms(const Tpozice& pozice) noexcept {
  const std::int8_t* sch = pozice.sch;
  // The kings and the squares the pawns attack, per colour.
  int kralX[2] = {-1, -1}, kralY[2] = {-1, -1};
  std::uint64_t pescemNapadeno[2] = {0, 0};
  for (int index = 0; index < 64; ++index) {
    const std::int8_t figura = sch[index];
    const int x = index >> 3, y = index & 7;
    if (figura == kral || figura == -kral) {
      kralX[figura < 0] = x;
      kralY[figura < 0] = y;
    } else if (figura == pesec || figura == -pesec) {
      const int dopredu = figura > 0 ? 1 : -1;
      for (int dx : {-1, 1})
        if (NaDesce(x + dx, y + dopredu))
          pescemNapadeno[figura < 0] |= std::uint64_t{1} << ((x + dx) * 8 + y + dopredu);
    }
  }
  if (kralX[0] < 0 || kralX[1] < 0) return 0;
  TStrana strany[2];
  for (int index = 0; index < 64; ++index) {
    const std::int8_t figura = sch[index];
    if (figura == 0) continue;
    const int strana = figura < 0;
    const int druh = figura < 0 ? -figura : figura;
    if (druh == pesec || druh == kral) continue;
    if (druh == dama) strany[strana].dama = true;
    const int x = index >> 3, y = index & 7;
    const int cizi = 1 - strana;
    int dosah = 0, utok = 0;
    // A square counts when it is not held by an own piece nor attacked by an enemy pawn.
    auto pole = [&](int px, int py) {
      const int cil = px * 8 + py;
      const std::int8_t obsah = sch[cil];
      if ((obsah > 0) != (strana == 0) || obsah == 0)
        if (!(pescemNapadeno[cizi] >> cil & 1)) ++dosah;
      if (std::abs(px - kralX[cizi]) <= 1 && std::abs(py - kralY[cizi]) <= 1) ++utok;
    };
    if (druh == kun) {
      for (const auto& skok : Skoky)
        if (NaDesce(x + skok[0], y + skok[1])) pole(x + skok[0], y + skok[1]);
    } else {
      const int od = druh == vez ? 4 : 0, po = druh == strelec ? 4 : 8;
      for (int smer = od; smer < po; ++smer) {
        int px = x + Smery[smer][0], py = y + Smery[smer][1];
        while (NaDesce(px, py)) {
          pole(px, py);
          if (sch[px * 8 + py] != 0) break;
          px += Smery[smer][0];
          py += Smery[smer][1];
        }
      }
    }
    strany[strana].mobilita += MobilitaVaha[druh] * (dosah - MobilitaStred[druh]);
    if (utok > 0) {
      strany[strana].utoky += UtokVaha[druh] * std::min(utok, 3);
      ++strany[strana].utocniku;
    }
  }
  std::int32_t skore = strany[0].mobilita - strany[1].mobilita;
  // Passed pawns: no enemy pawn ahead on its own file or the files beside it.
  int figur = 0;
  for (const std::int8_t figura : pozice.sch)
    if (figura != 0 && figura != pesec && figura != -pesec && figura != kral && figura != -kral) ++figur;
  const int faze = std::max(0, 14 - figur);  // 0 with all pieces on, 14 with none
  for (int index = 0; index < 64; ++index) {
    const std::int8_t figura = sch[index];
    if (figura != pesec && figura != -pesec) continue;
    const int x = index >> 3, y = index & 7;
    const bool bily = figura > 0;
    bool volny = true;
    for (int sx = std::max(0, x - 1); sx <= std::min(7, x + 1) && volny; ++sx)
      for (int sy = bily ? y + 1 : y - 1; sy >= 0 && sy < 8 && volny; sy += bily ? 1 : -1)
        if (sch[sx * 8 + sy] == (bily ? -pesec : pesec)) volny = false;
    if (!volny) continue;
    const int postup = bily ? y : 7 - y;
    const int bonus = VolnyPesec[postup] * (4 + faze) / 8;
    skore += bily ? bonus : -bonus;
  }
  // The pawns in front of a king on its first two ranks, on its file and the files beside it: a
  // file without one is an open door while the enemy queen is on the board.
  for (int strana = 0; strana < 2; ++strana) {
    if (!strany[1 - strana].dama) continue;
    const int smer = strana == 0 ? 1 : -1;
    const int radaKrale = strana == 0 ? kralY[0] : 7 - kralY[1];
    if (radaKrale > 1) continue;
    const std::int8_t vlastni = strana == 0 ? pesec : -pesec;
    int dira = 0;
    for (int sx = std::max(0, kralX[strana] - 1); sx <= std::min(7, kralX[strana] + 1); ++sx) {
      const int y1 = kralY[strana] + smer, y2 = kralY[strana] + 2 * smer;
      if (sch[sx * 8 + y1] == vlastni) continue;
      dira += sch[sx * 8 + y2] == vlastni ? KrytDal : KrytChybi;
    }
    skore += strana == 0 ? -dira : dira;
  }
  // King danger counts only with a queen among the attackers' pieces and two pieces taking part.
  for (int strana = 0; strana < 2; ++strana) {
    if (!strany[strana].dama || strany[strana].utocniku < 2) continue;
    const int tlak = Nebezpeci[std::min(strany[strana].utoky, 15)];
    skore += strana == 0 ? tlak : -tlak;
  }
  return skore;
}

int StrongEvaluate(const Tpozice& pozice) noexcept {
  const std::int16_t zaklad = Ohodnot(pozice);
  // A side without a king (only a set-up position can lack one) counts as the evaluation's limit.
  const std::int32_t bile = std::clamp<std::int32_t>(zaklad + StrongExtraTerms(pozice), -MezOhodnoceni, MezOhodnoceni);
  const std::int32_t tahnouci = (pozice.stav.b & bBilyTahne) ? bile : -bile;
  return std::clamp<std::int32_t>(tahnouci + Tempo, -MezOhodnoceni, MezOhodnoceni);
}
