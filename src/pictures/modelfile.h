// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The face models in this program's own form (facemodels.bin): dlib's face
// detector and its 68-point landmark model, made at build time by
// quillon_modelconvert from Debian's files and read by LandmarkModel. dlib
// takes a second to parse the landmark model and a third of one to unpack
// the detector it carries compressed; this file opens in milliseconds: the
// landmark model as flat arrays, mapped and never parsed, the detector in
// dlib's own serialization, uncompressed. In the machine's own byte order
// (the file is made where the program is built; the header tells a foreign
// one).
//
// After the header, each a multiple of 4 bytes, in this order:
//   detector        detectorBytes of dlib::serialize(frontal_face_detector), padded to 4
//   initial shape   float[2 * parts]                    x, y of each point, in the unit box
//   anchors         uint32[cascades * features]         the point each feature pixel follows
//   deltas          float[2 * cascades * features]      its offset from that point
//   splits          Split[cascades * trees * (2^depth - 1)]  each tree's nodes, breadth first
//   leaves          float[cascades * trees * 2^depth * 2 * parts]  what each leaf adds to the shape
// The checksum covers everything after the header.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quillon::faces::modelfile {

inline constexpr char Magic[8] = {'Q', 'L', 'R', 'O', 'S', 'T', 'O', 'S'};
inline constexpr std::uint32_t Version = 1;
inline constexpr std::uint32_t ByteOrderMark = 0x01020304;

struct Header {
    char magic[8];
    std::uint32_t version;
    std::uint32_t byteOrder;
    std::uint32_t parts;    // landmarks, 68
    std::uint32_t cascades; // 15
    std::uint32_t trees;    // per cascade, 500
    std::uint32_t depth;    // of every tree, 4
    std::uint32_t features; // pixels compared per cascade, 500
    std::uint32_t detectorBytes;
    std::uint64_t fileBytes; // the whole file, header included
    std::uint64_t checksum;  // checksum() of the rest
};
static_assert(sizeof(Header) == 56);

struct Split {
    std::uint32_t feature1; // feature1 - feature2 > threshold: left child
    std::uint32_t feature2;
    float threshold;
};
static_assert(sizeof(Split) == 12);

inline std::uint64_t paddedDetectorBytes(const Header& h) {
    return (std::uint64_t(h.detectorBytes) + 3) / 4 * 4;
}

// The file's size for these dimensions; 0 when they are beyond any sane
// model (so that a damaged header cannot overflow the arithmetic).
inline std::uint64_t expectedBytes(const Header& h) {
    if (h.parts == 0 || h.parts > 1000 || h.cascades == 0 || h.cascades > 100 || h.trees == 0 ||
        h.trees > 10000 || h.depth == 0 || h.depth > 12 || h.features == 0 || h.features > 100000 ||
        h.detectorBytes == 0 || h.detectorBytes > (64u << 20))
        return 0;
    const std::uint64_t shape = 2ull * h.parts;
    const std::uint64_t splitsPerTree = (1ull << h.depth) - 1;
    const std::uint64_t leavesPerTree = 1ull << h.depth;
    const std::uint64_t trees = std::uint64_t(h.cascades) * h.trees;
    return sizeof(Header) + paddedDetectorBytes(h) + 4 * shape +
           4 * 3ull * h.cascades * h.features + sizeof(Split) * trees * splitsPerTree +
           4 * trees * leavesPerTree * shape;
}

// A 64-bit hash of `n` bytes (n a multiple of 4), in four independent
// lanes so that 65 MB take milliseconds: enough to tell a damaged or
// half-written file, not meant against tampering.
inline std::uint64_t checksum(const unsigned char* data, std::size_t n) {
    constexpr std::uint64_t Prime = 0x100000001b3ull;
    std::uint64_t lanes[4] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull, 0x9e3779b97f4a7c15ull,
                              0x7f4a7c159e3779b9ull};
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int l = 0; l < 4; ++l) {
            std::uint64_t w;
            std::memcpy(&w, data + i + 8 * l, 8);
            lanes[l] = (lanes[l] ^ w) * Prime;
        }
    for (; i + 4 <= n; i += 4) {
        std::uint32_t w;
        std::memcpy(&w, data + i, 4);
        lanes[0] = (lanes[0] ^ w) * Prime;
    }
    std::uint64_t h = n;
    for (const std::uint64_t lane : lanes)
        h = (h ^ lane) * Prime;
    return h;
}

} // namespace quillon::faces::modelfile
