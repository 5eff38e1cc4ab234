// SPDX-License-Identifier: GPL-3.0-or-later
#include "landmarkmodel.h"

#include "grayview.h"
#include "modelfile.h"
#include "runtimeerror.h"

#include <QFile>

#include <dlib/image_processing/shape_predictor.h>
#include <dlib/serialize.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace quillon::faces {

namespace {
// The landmarks a face has: the jaw, brows, nose, eyes and mouth.
constexpr unsigned FacePoints = 68;
} // namespace

namespace {

using modelfile::Header;
using modelfile::Split;

[[noreturn]] void damaged(const QString& path, const QString& why) {
    throw RuntimeError(ErrorCode::PathFileAccess,
                       QStringLiteral("O modelo de rostos %1 está danificado: %2.").arg(path, why));
}

dlib::rectangle toDlib(const QRect& box) {
    return dlib::rectangle(box.left(), box.top(), box.right(), box.bottom());
}

QVector<QPoint> fromShape(const dlib::matrix<float, 0, 1>& shape, const dlib::rectangle& rect) {
    // As dlib's shape predictor turns its shape into points.
    const dlib::point_transform_affine toImage = dlib::impl::unnormalizing_tform(rect);
    QVector<QPoint> points;
    points.reserve(shape.size() / 2);
    for (long i = 0; i < shape.size() / 2; ++i) {
        const dlib::point p = toImage(dlib::impl::location(shape, i));
        points.append(QPoint(int(p.x()), int(p.y())));
    }
    return points;
}

// dlib's own file, parsed by dlib.
class DlibModel final : public LandmarkModel {
public:
    explicit DlibModel(const QString& path) {
        try {
            dlib::deserialize(path.toStdString()) >> m_predictor;
        } catch (const std::exception& e) {
            throw RuntimeError(ErrorCode::PathFileAccess,
                               QStringLiteral("O modelo de rostos %1 não pôde ser lido: %2")
                                   .arg(path, QString::fromLocal8Bit(e.what())));
        }
        if (m_predictor.num_parts() != FacePoints)
            throw RuntimeError(ErrorCode::PathFileAccess,
                               QStringLiteral("O modelo de rostos %1 está danificado: %2 pontos "
                                              "por rosto, esperados %3.")
                                   .arg(path)
                                   .arg(m_predictor.num_parts())
                                   .arg(FacePoints));
    }

    QVector<QPoint> points(const QImage& gray, const QRect& box) const override {
        const dlib::full_object_detection shape = m_predictor(GrayView{&gray}, toDlib(box));
        QVector<QPoint> points;
        points.reserve(int(shape.num_parts()));
        for (unsigned long i = 0; i < shape.num_parts(); ++i)
            points.append(QPoint(int(shape.part(i).x()), int(shape.part(i).y())));
        return points;
    }

    bool isFlat() const override { return false; }
    QByteArray detector() const override { return {}; }

private:
    dlib::shape_predictor m_predictor;
};

// This program's flat form, mapped. The trees are walked here, over the
// mapped arrays; everything else (where each feature pixel falls, and the
// shape back to pixels) is dlib's own code, so that the points are dlib's
// to the last bit.
class FlatModel final : public LandmarkModel {
public:
    explicit FlatModel(const QString& path) : m_file(path) {
        if (!m_file.open(QIODevice::ReadOnly))
            throw RuntimeError(ErrorCode::PathFileAccess,
                               QStringLiteral("O modelo de rostos %1 não pôde ser lido: %2")
                                   .arg(path, m_file.errorString()));
        Header h;
        if (m_file.size() < qint64(sizeof h))
            damaged(path, QStringLiteral("o arquivo está incompleto"));
        const uchar* base = m_file.map(0, m_file.size());
        if (!base)
            throw RuntimeError(ErrorCode::PathFileAccess,
                               QStringLiteral("O modelo de rostos %1 não pôde ser lido: %2")
                                   .arg(path, m_file.errorString()));
        std::memcpy(&h, base, sizeof h);
        if (std::memcmp(h.magic, modelfile::Magic, sizeof h.magic) != 0)
            damaged(path, QStringLiteral("não é um modelo deste programa"));
        if (h.byteOrder != modelfile::ByteOrderMark)
            damaged(path, QStringLiteral("foi gerado numa máquina de outra ordem de bytes"));
        if (h.version != modelfile::Version)
            damaged(
                path,
                QStringLiteral("versão %1, esperada %2").arg(h.version).arg(modelfile::Version));
        const std::uint64_t expected = modelfile::expectedBytes(h);
        if (expected == 0)
            damaged(path, QStringLiteral("dimensões impossíveis no cabeçalho"));
        if (h.fileBytes != expected || std::uint64_t(m_file.size()) != expected)
            damaged(path,
                    QStringLiteral("%1 bytes, esperados %2").arg(m_file.size()).arg(expected));
        if (modelfile::checksum(base + sizeof h, expected - sizeof h) != h.checksum)
            damaged(path, QStringLiteral("a soma de verificação não confere"));

        // The framing reads the eyes, the chin and the jaw by their numbers
        // among 68: a model of other points would put them anywhere.
        if (h.parts != FacePoints)
            damaged(path, QStringLiteral("%1 pontos por rosto, esperados %2")
                              .arg(h.parts)
                              .arg(FacePoints));
        m_parts = h.parts;
        m_cascades = h.cascades;
        m_trees = h.trees;
        m_splitsPerTree = (1u << h.depth) - 1;
        m_leavesPerTree = 1u << h.depth;
        const std::uint32_t shape = 2 * h.parts;
        const uchar* at = base + sizeof h;
        m_detector =
            QByteArray::fromRawData(reinterpret_cast<const char*>(at), int(h.detectorBytes));
        at += modelfile::paddedDetectorBytes(h);
        const auto floats = [&](std::uint64_t n) {
            const auto* p = reinterpret_cast<const float*>(at);
            at += 4 * n;
            return p;
        };

        // The small arrays are copied into dlib's types, and checked: an
        // index out of its range would read outside the arrays.
        const float* initial = floats(shape);
        m_initial.set_size(shape);
        for (std::uint32_t i = 0; i < shape; ++i) {
            if (!std::isfinite(initial[i]))
                damaged(path, QStringLiteral("forma inicial inválida"));
            m_initial(i) = initial[i];
        }
        const auto* anchors = reinterpret_cast<const std::uint32_t*>(at);
        at += 4ull * h.cascades * h.features;
        const float* deltas = floats(2ull * h.cascades * h.features);
        m_anchors.resize(h.cascades);
        m_deltas.resize(h.cascades);
        for (std::uint32_t c = 0; c < h.cascades; ++c) {
            for (std::uint32_t f = 0; f < h.features; ++f) {
                const std::uint64_t i = std::uint64_t(c) * h.features + f;
                if (anchors[i] >= h.parts || !std::isfinite(deltas[2 * i]) ||
                    !std::isfinite(deltas[2 * i + 1]))
                    damaged(path, QStringLiteral("pixel de comparação inválido"));
                m_anchors[c].push_back(anchors[i]);
                m_deltas[c].emplace_back(deltas[2 * i], deltas[2 * i + 1]);
            }
        }
        m_splits = reinterpret_cast<const Split*>(at);
        const std::uint64_t splits = std::uint64_t(h.cascades) * h.trees * m_splitsPerTree;
        at += sizeof(Split) * splits;
        for (std::uint64_t i = 0; i < splits; ++i)
            if (m_splits[i].feature1 >= h.features || m_splits[i].feature2 >= h.features)
                damaged(path, QStringLiteral("divisão de árvore inválida"));
        m_leaves = reinterpret_cast<const float*>(at);
    }

    QVector<QPoint> points(const QImage& gray, const QRect& box) const override {
        const GrayView image{&gray};
        const dlib::rectangle rect = toDlib(box);
        const std::uint32_t shapeSize = 2 * m_parts;
        dlib::matrix<float, 0, 1> shape = m_initial;
        float* current = &shape(0);
        std::vector<float> features;
        const Split* tree = m_splits;
        const float* leaves = m_leaves;
        for (std::uint32_t c = 0; c < m_cascades; ++c) {
            dlib::impl::extract_feature_pixel_values(image, rect, shape, m_initial, m_anchors[c],
                                                     m_deltas[c], features);
            for (std::uint32_t t = 0; t < m_trees; ++t) {
                std::uint32_t node = 0;
                while (node < m_splitsPerTree) {
                    const Split& s = tree[node];
                    node = features[s.feature1] - features[s.feature2] > s.threshold ? 2 * node + 1
                                                                                     : 2 * node + 2;
                }
                const float* add = leaves + std::size_t(node - m_splitsPerTree) * shapeSize;
                for (std::uint32_t k = 0; k < shapeSize; ++k)
                    current[k] += add[k];
                tree += m_splitsPerTree;
                leaves += std::size_t(m_leavesPerTree) * shapeSize;
            }
        }
        for (std::uint32_t k = 0; k < shapeSize; ++k)
            if (!std::isfinite(current[k]))
                damaged(m_file.fileName(), QStringLiteral("folha de árvore inválida"));
        return fromShape(shape, rect);
    }

    bool isFlat() const override { return true; }
    QByteArray detector() const override { return m_detector; }

private:
    QFile m_file;          // mapped while it is open
    QByteArray m_detector; // in the mapping
    std::uint32_t m_parts = 0, m_cascades = 0, m_trees = 0;
    std::uint32_t m_splitsPerTree = 0, m_leavesPerTree = 0;
    dlib::matrix<float, 0, 1> m_initial;
    std::vector<std::vector<unsigned long>> m_anchors;
    std::vector<std::vector<dlib::vector<float, 2>>> m_deltas;
    const Split* m_splits = nullptr;
    const float* m_leaves = nullptr;
};

} // namespace

std::unique_ptr<LandmarkModel> LandmarkModel::open(const QString& path) {
    QFile file(path);
    if (!file.exists())
        throw RuntimeError(ErrorCode::FileNotFound,
                           QStringLiteral("O modelo de rostos %1 não existe.").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("O modelo de rostos %1 não pôde ser lido: %2")
                               .arg(path, file.errorString()));
    const QByteArray start = file.read(sizeof modelfile::Magic);
    file.close();
    if (start == QByteArray(modelfile::Magic, sizeof modelfile::Magic))
        return std::make_unique<FlatModel>(path);
    return std::make_unique<DlibModel>(path);
}

} // namespace quillon::faces
