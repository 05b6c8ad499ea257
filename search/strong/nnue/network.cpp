/*
 * Turns a net file's bytes into a TNetwork and back, and bounds a net's numbers so that integer
 * inference cannot overflow. Loading goes from form to content: mark, header length, version,
 * shape, exact size and checksum come first, then the arrays go into a temporary net that
 * CheckNetwork must pass before it replaces the caller's. Saving writes the same fields at the
 * same offsets without calling CheckNetwork, so a writer runs that first. The array order in
 * LoadNetwork and SaveNetwork must stay identical, since the file has no markers between arrays.
 */
#include "search/strong/nnue/network.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace strong::nnue {

static_assert(std::endian::native == std::endian::little, "the net file is read as little-endian memory");

namespace {

constexpr std::int64_t Int16Limit = 32767;
constexpr std::int64_t Int32Limit = 2147483647;

// Copies through memcpy because the bytes need not be aligned for a 32-bit load. There is no
// bounds test: the caller must already know that offset + 4 lies within the bytes.
std::uint32_t ReadU32(std::string_view bytes, std::size_t offset) noexcept {
  std::uint32_t value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

void WriteU32(std::string& bytes, std::size_t offset, std::uint32_t value) noexcept {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// The checksum of a whole file: every byte but the checksum's own.
std::uint64_t FileChecksum(std::string_view bytes) noexcept {
  // The hash of the head (bytes 0 to 103) seeds the hash of the tail (from 112), which gives the
  // same result as one pass over the file with the eight checksum bytes cut out.
  return Fnv1a(bytes.substr(ChecksumOffset + 8), Fnv1a(bytes.substr(0, ChecksumOffset)));
}

// The vector's present size decides how much is copied, so Resize must come first and the file's
// length must have been checked against that shape. Moving offset on makes the next array start
// where this one ends.
template <typename T, typename TAllocator>
void ReadArray(std::string_view bytes, std::size_t& offset, std::vector<T, TAllocator>& values) noexcept {
  std::memcpy(values.data(), bytes.data() + offset, values.size() * sizeof(T));
  offset += values.size() * sizeof(T);
}

template <typename T, typename TAllocator>
void WriteArray(std::string& bytes, std::size_t& offset, const std::vector<T, TAllocator>& values) noexcept {
  std::memcpy(bytes.data() + offset, values.data(), values.size() * sizeof(T));
  offset += values.size() * sizeof(T);
}

}  // namespace

std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash) noexcept {
  for (const char byte : bytes) {
    // Where char is signed, a byte of 0x80 or more would be sign-extended and flip the hash's
    // upper 56 bits; the cast keeps it within 0 to 255.
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ULL;
  }
  return hash;
}

// Leaves the scales and the description alone. A width of 16 gives 12288 feature weights, 16
// biases and 32 output weights, one half for each side.
void TNetwork::Resize(int hidden) {
  Hidden = hidden;
  FeatureWeights.assign(static_cast<std::size_t>(Inputs) * hidden, 0);
  FeatureBias.assign(hidden, 0);
  OutputWeights.assign(2 * static_cast<std::size_t>(hidden), 0);
  OutputBias = 0;
}

bool IsNetworkFile(std::string_view bytes) noexcept {
  return bytes.size() >= sizeof Magic && std::memcmp(bytes.data(), Magic, sizeof Magic) == 0;
}

std::string CheckNetwork(const TNetwork& network) {
  const int hidden = network.Hidden;
  if (hidden < MinHidden || hidden > MaxHidden || hidden % HiddenStep != 0)
    return "a hidden layer of " + std::to_string(hidden) + " is not supported (a multiple of " +
           std::to_string(HiddenStep) + " from " + std::to_string(MinHidden) + " to " + std::to_string(MaxHidden) +
           " is)";
  // These ranges also keep the divisors of the output layer above zero and QA * QB at most 261120,
  // well within int.
  if (network.QA < 1 || network.QA > 255 || network.QB < 1 || network.QB > 1024 || network.Scale < 1 ||
      network.Scale > 10000)
    return "the scales QA " + std::to_string(network.QA) + ", QB " + std::to_string(network.QB) + ", Scale " +
           std::to_string(network.Scale) + " are outside 1-255, 1-1024, 1-10000";
  // Step 1. The accumulator: a neuron's bias with its 32 largest weights in size.
  std::vector<std::int64_t> sizes(Inputs);
  for (int neuron = 0; neuron < hidden; ++neuron) {
    // A neuron's weights lie one in each feature row, so this walks down a column of the matrix.
    for (int feature = 0; feature < Inputs; ++feature)
      sizes[feature] = std::abs(std::int64_t{network.FeatureRow(feature)[neuron]});
    // Only the sum of the 32 largest is wanted, so a partial selection does instead of a full
    // sort; their order among themselves is unspecified.
    std::nth_element(sizes.begin(), sizes.begin() + MaxPieces, sizes.end(), std::greater<>());
    std::int64_t reach = std::abs(std::int64_t{network.FeatureBias[neuron]});
    for (int k = 0; k < MaxPieces; ++k) reach += sizes[k];
    // The bound is on absolute size, so it covers both signs. A bias of 700 with 32 weights of
    // 1002 reaches 32764 and passes; weights of 1003 reach 32796 and are refused.
    if (reach > Int16Limit)
      return "neuron " + std::to_string(neuron) + " can reach " + std::to_string(reach) +
             " with 32 pieces, past the 16-bit accumulator's 32767";
  }
  // Step 2. The output: c * w in 16 bits, the whole sum in 32.
  std::int64_t reach = 0;
  for (std::size_t k = 0; k < network.OutputWeights.size(); ++k) {
    const std::int64_t size = std::abs(std::int64_t{network.OutputWeights[k]});
    // With QA 255 the largest weight allowed is 128 (32640); 129 would give 32895.
    if (size * network.QA > Int16Limit)
      return "output weight " + std::to_string(k) + " (" + std::to_string(network.OutputWeights[k]) + ") times QA " +
             std::to_string(network.QA) + " is past 16 bits";
    // Takes the worst case, each clipped value at QA. With QA 255 a weight of 128 adds 8323200, so
    // 258 such weights still fit in 32 bits and 259 do not.
    reach += size * network.QA * network.QA;
  }
  if (reach > Int32Limit || std::abs(std::int64_t{network.OutputBias}) + reach / network.QA > Int32Limit)
    return "the output sum can reach " + std::to_string(reach) + ", past 32 bits";
  return {};
}

bool LoadNetwork(std::string_view bytes, TNetwork& network, std::string& reason) {
  // Step 1. The header, each field before anything that depends on it.
  if (!IsNetworkFile(bytes)) {
    reason = "not a network file (its first bytes are not the network's mark)";
    return false;
  }
  // The mark proved only eight bytes; the fixed-offset reads below need the whole header.
  if (bytes.size() < HeaderSize) {
    reason = "the file is cut short (" + std::to_string(bytes.size()) + " bytes, less than the header's " +
             std::to_string(HeaderSize) + ")";
    return false;
  }
  const std::uint32_t version = ReadU32(bytes, 8);
  if (version != FormatVersion) {
    reason = "network file version " + std::to_string(version) + " is not known (this program reads version " +
             std::to_string(FormatVersion) + ")";
    return false;
  }
  const std::uint32_t inputs = ReadU32(bytes, 12), hidden = ReadU32(bytes, 16), outputs = ReadU32(bytes, 20);
  // Bounding hidden here comes before its casts to int and before any allocation sized by it.
  if (inputs != Inputs || outputs != 1 || hidden < MinHidden || hidden > MaxHidden || hidden % HiddenStep != 0) {
    reason = "the shape " + std::to_string(inputs) + "-" + std::to_string(hidden) + "-" + std::to_string(outputs) +
             " is not supported (768 inputs, a hidden layer of a multiple of " + std::to_string(HiddenStep) + " from " +
             std::to_string(MinHidden) + " to " + std::to_string(MaxHidden) + ", 1 output)";
    return false;
  }
  // Exact equality refuses both missing and trailing bytes, and lets the array reads below go
  // without tests of their own. A width of 16 needs 112 + 2 * 12336 + 4 = 24788 bytes.
  if (bytes.size() != FileSize(static_cast<int>(hidden))) {
    reason = "the file has " + std::to_string(bytes.size()) + " bytes; its shape needs " +
             std::to_string(FileSize(static_cast<int>(hidden)));
    return false;
  }
  std::uint64_t checksum;
  std::memcpy(&checksum, bytes.data() + ChecksumOffset, sizeof checksum);
  if (checksum != FileChecksum(bytes)) {
    reason = "the checksum does not match (the file is damaged)";
    return false;
  }
  if (ReadU32(bytes, 36) != 0) {
    reason = "the reserved header field is not 0";
    return false;
  }

  // Step 2. The weights, into a net of its own until all is checked.
  TNetwork read;
  read.Resize(static_cast<int>(hidden));
  // A value above int's range could turn negative in the cast. The cap of 1048576 still lies
  // outside all three permitted ranges, so CheckNetwork refuses it, naming the capped number.
  read.QA = static_cast<int>(std::min<std::uint32_t>(ReadU32(bytes, 24), 1u << 20));
  read.QB = static_cast<int>(std::min<std::uint32_t>(ReadU32(bytes, 28), 1u << 20));
  read.Scale = static_cast<int>(std::min<std::uint32_t>(ReadU32(bytes, 32), 1u << 20));
  const std::string_view description = bytes.substr(DescriptionOffset, DescriptionSize);
  // Without a NUL, find returns npos and the minimum takes all 64 characters.
  read.Description.assign(description.data(), std::min(description.find('\0'), description.size()));
  // The description may be shown in a protocol's line: nothing there may end or colour the line.
  for (char& character : read.Description)
    if (character < ' ' || character > '~') character = '?';
  // The three reads end exactly four bytes before the end of the file, where the output bias
  // stands.
  std::size_t offset = HeaderSize;
  ReadArray(bytes, offset, read.FeatureWeights);
  ReadArray(bytes, offset, read.FeatureBias);
  ReadArray(bytes, offset, read.OutputWeights);
  std::memcpy(&read.OutputBias, bytes.data() + offset, sizeof read.OutputBias);

  // Step 3. The numbers.
  reason = CheckNetwork(read);
  // An empty message means the net passed, so reason is left empty on success.
  if (!reason.empty()) return false;
  network = std::move(read);
  return true;
}

// The zero-filled buffer already supplies the reserved field and the description's padding. The
// arrays must have the sizes Resize gives for Hidden: the buffer is sized from Hidden, but
// WriteArray copies by each vector's own length.
std::string SaveNetwork(const TNetwork& network) {
  std::string bytes(FileSize(network.Hidden), '\0');
  std::memcpy(bytes.data(), Magic, sizeof Magic);
  WriteU32(bytes, 8, FormatVersion);
  WriteU32(bytes, 12, Inputs);
  WriteU32(bytes, 16, static_cast<std::uint32_t>(network.Hidden));
  WriteU32(bytes, 20, 1);
  WriteU32(bytes, 24, static_cast<std::uint32_t>(network.QA));
  WriteU32(bytes, 28, static_cast<std::uint32_t>(network.QB));
  WriteU32(bytes, 32, static_cast<std::uint32_t>(network.Scale));
  for (std::size_t k = 0; k < network.Description.size() && k + 1 < DescriptionSize; ++k) {
    const char character = network.Description[k];
    bytes[DescriptionOffset + k] = character >= ' ' && character <= '~' ? character : '?';
  }
  std::size_t offset = HeaderSize;
  WriteArray(bytes, offset, network.FeatureWeights);
  WriteArray(bytes, offset, network.FeatureBias);
  WriteArray(bytes, offset, network.OutputWeights);
  std::memcpy(bytes.data() + offset, &network.OutputBias, sizeof network.OutputBias);
  // Must come after all other writes, as it covers them; storing it does not change the hash,
  // which skips those eight bytes.
  const std::uint64_t checksum = FileChecksum(bytes);
  std::memcpy(bytes.data() + ChecksumOffset, &checksum, sizeof checksum);
  return bytes;
}

}  // namespace strong::nnue
