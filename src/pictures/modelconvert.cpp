// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: writes dlib's face detector and its 68-point landmark model
// in this program's own form (modelfile.h), which opens in milliseconds
// where dlib's own take more than a second.
//
//   quillon_modelconvert DLIB_LANDMARK_MODEL OUTPUT
#include "modelfile.h"

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_processing/shape_predictor.h>
#include <dlib/serialize.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace mf = quillon::faces::modelfile;

namespace {

template <typename T> void put(std::vector<unsigned char>& out, const T* data, std::size_t n) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    out.insert(out.end(), bytes, bytes + sizeof(T) * n);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "uso: " << argv[0] << " MODELO_DE_PONTOS_DO_DLIB SAIDA\n";
        return 2;
    }
    // The fields of dlib::shape_predictor, in the order its serialize() writes them.
    int version = 0;
    dlib::matrix<float, 0, 1> initial;
    std::vector<std::vector<dlib::impl::regression_tree>> forests;
    std::vector<std::vector<unsigned long>> anchors;
    std::vector<std::vector<dlib::vector<float, 2>>> deltas;
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in)
            throw dlib::serialization_error("não abre");
        dlib::deserialize(version, in);
        if (version != 1)
            throw dlib::serialization_error("versão do shape_predictor desconhecida");
        dlib::deserialize(initial, in);
        dlib::deserialize(forests, in);
        dlib::deserialize(anchors, in);
        dlib::deserialize(deltas, in);
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << '\n';
        return 1;
    }
    std::ostringstream detector;
    dlib::serialize(dlib::get_frontal_face_detector(), detector);
    const std::string detectorBytes = detector.str();

    mf::Header h{};
    std::memcpy(h.magic, mf::Magic, sizeof h.magic);
    h.version = mf::Version;
    h.byteOrder = mf::ByteOrderMark;
    h.parts = std::uint32_t(initial.size() / 2);
    h.cascades = std::uint32_t(forests.size());
    h.trees = forests.empty() ? 0 : std::uint32_t(forests[0].size());
    h.features = anchors.empty() ? 0 : std::uint32_t(anchors[0].size());
    h.detectorBytes = std::uint32_t(detectorBytes.size());
    const std::size_t splitsPerTree = h.trees ? forests[0][0].splits.size() : 0;
    while ((1ull << h.depth) - 1 < splitsPerTree)
        ++h.depth;
    // The flat form holds only a model whose cascades, trees and feature
    // sets are all alike, as dlib's trainer makes them.
    bool uniform = initial.size() % 2 == 0 && (1ull << h.depth) - 1 == splitsPerTree &&
                   anchors.size() == h.cascades && deltas.size() == h.cascades;
    for (std::uint32_t c = 0; uniform && c < h.cascades; ++c) {
        uniform = forests[c].size() == h.trees && anchors[c].size() == h.features &&
                  deltas[c].size() == h.features;
        for (const auto& tree : forests[c]) {
            uniform = uniform && tree.splits.size() == splitsPerTree &&
                      tree.leaf_values.size() == splitsPerTree + 1;
            for (const auto& leaf : tree.leaf_values)
                uniform = uniform && leaf.size() == initial.size();
        }
    }
    h.fileBytes = mf::expectedBytes(h);
    if (!uniform || h.fileBytes == 0) {
        std::cerr << argv[1] << ": modelo de forma inesperada\n";
        return 1;
    }

    std::vector<unsigned char> body;
    body.reserve(h.fileBytes);
    put(body, &h, 1);
    put(body, detectorBytes.data(), detectorBytes.size());
    body.resize(sizeof h + mf::paddedDetectorBytes(h), 0);
    put(body, &initial(0), initial.size());
    for (const auto& cascade : anchors)
        for (const unsigned long a : cascade) {
            const std::uint32_t a32 = std::uint32_t(a);
            put(body, &a32, 1);
        }
    for (const auto& cascade : deltas)
        for (const auto& d : cascade) {
            const float xy[2] = {d.x(), d.y()};
            put(body, xy, 2);
        }
    for (const auto& cascade : forests)
        for (const auto& tree : cascade)
            for (const auto& s : tree.splits) {
                const mf::Split split{std::uint32_t(s.idx1), std::uint32_t(s.idx2), s.thresh};
                put(body, &split, 1);
            }
    for (const auto& cascade : forests)
        for (const auto& tree : cascade)
            for (const auto& leaf : tree.leaf_values)
                put(body, &leaf(0), leaf.size());
    if (body.size() != h.fileBytes) {
        std::cerr << argv[1] << ": tamanho calculado errado\n";
        return 1;
    }
    h.checksum = mf::checksum(body.data() + sizeof h, body.size() - sizeof h);
    std::memcpy(body.data(), &h, sizeof h);

    // Whole or not at all: a build stopped halfway leaves no model that looks done.
    const std::string partial = std::string(argv[2]) + ".parcial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(body.data()), std::streamsize(body.size()));
        out.close();
        if (!out) {
            std::cerr << partial << ": não pôde ser escrito\n";
            std::remove(partial.c_str());
            return 1;
        }
    }
    if (std::rename(partial.c_str(), argv[2]) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
