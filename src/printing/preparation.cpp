// SPDX-License-Identifier: GPL-3.0-or-later
#include "preparation.h"

#include "platform.h"
#include "sheetdocument.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace quillon {

PreparationRequest preparationRequest(const SheetDocument& document, int index, QSize loaded) {
    PreparationRequest request;
    request.face = needsFace(document, index);
    if (request.face) {
        const SheetPicture& picture = document.picture(index);
        request.chosen = picture.face;
        request.retouch = document.retouch();
        // A frame other than the face's (by hand, or filled) is retouched
        // whole, whatever it shows round the head. Taken in sixteenths of
        // the picture, outwards: a frame moved a little is made ready again
        // only where it reaches further.
        const bool retouched = request.retouch.level || request.retouch.background.isValid();
        const QSizeF size(picture.size.isEmpty() ? loaded : picture.size);
        QRectF f;
        if (picture.frame == FrameMode::Manual)
            f = picture.hand;
        else if (picture.frame == FrameMode::Fill && !size.isEmpty())
            f = centredFrame(size, document.tileAspect());
        else if (picture.frame == FrameMode::Stretch)
            f = QRectF(QPointF(), size);
        if (retouched && !f.isEmpty() && !size.isEmpty()) {
            const double step = std::max(size.width(), size.height()) / 16.0;
            request.retouch.reach =
                QRectF(QPointF(std::floor(f.left() / step) * step, std::floor(f.top() / step) * step),
                       QPointF(std::ceil(f.right() / step) * step,
                               std::ceil(f.bottom() / step) * step));
        }
    }
    return request;
}

Preparation prepare(Platform& platform, const Picture& picture, const PreparationRequest& request,
                    const std::optional<QVector<Face>>& found) {
    Preparation p;
    p.madeFor = request;
    if (!request.face || picture.isNull())
        return p;
    try {
        p.faces = found ? *found : platform.findFaces(picture);
        p.searched = true;
        p.chosen = request.chosen >= 0 && request.chosen < p.faces.size()
                       ? request.chosen
                       : mainFace(p.faces, QSizeF(picture.size()));
        if (p.chosen >= 0)
            p.face = p.faces.at(p.chosen);
        if (p.face) {
            // The face stays found when the picture cannot be made ready:
            // the tiles are framed on it, the picture as it was taken.
            const Portrait r = platform.preparePortrait(picture, *p.face, request.retouch);
            p.face = r.face;
            p.picture = r.picture;
            p.top = r.top;
            p.levelling = {r.angle, r.pivot};
            p.tilt = r.tilt;
            p.backgroundSpread = r.backgroundSpread;
            p.clothesLost = r.clothesLost;
            p.faceLost = r.faceLost;
            p.sharpness = r.sharpness;
        }
        p.state = Preparation::State::Ready;
    } catch (const RuntimeError& error) {
        p.state = Preparation::State::Failed;
        p.reason = error.detail();
        p.failure = error.code();
    }
    return p;
}

namespace {

// The state a preparation is in for what the document wants of its picture now.
Preparation::State stateFor(const Preparation& p, const PreparationRequest& wanted) {
    using State = Preparation::State;
    if (!wanted.face)
        return State::NotNeeded;
    const bool answered = p.searched || !p.reason.isEmpty();
    if (!answered || !(p.madeFor == wanted))
        return State::Waiting;
    return p.reason.isEmpty() ? State::Ready : State::Failed;
}

} // namespace

void Preparations::update(const SheetDocument& document, const QVector<Picture>& loaded) {
    QHash<qint32, Entry> before;
    for (const Entry& e : std::as_const(m_entries))
        before.insert(e.handle, e);
    m_entries.clear();
    for (int i = 0; i < loaded.size(); ++i) {
        Entry e = before.value(loaded.at(i).handle());
        e.handle = loaded.at(i).handle();
        e.picture = loaded.at(i);
        e.wanted = preparationRequest(document, i, loaded.at(i).size());
        e.preparation.state = stateFor(e.preparation, e.wanted);
        m_entries << e;
    }
}

const Preparation& Preparations::at(int index) const {
    static const Preparation none;
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).preparation : none;
}

QVector<Preparation> Preparations::all() const {
    QVector<Preparation> list;
    for (const Entry& e : m_entries)
        list << e.preparation;
    return list;
}

std::optional<Preparations::Next> Preparations::next() const {
    for (const Entry& e : m_entries)
        if (e.preparation.state == Preparation::State::Waiting && !e.running) {
            // The same picture's faces are found once: another face chosen,
            // or another background, only makes it ready again.
            std::optional<QVector<Face>> found;
            if (e.preparation.searched)
                found = e.preparation.faces;
            return Next{e.picture, e.wanted, found};
        }
    return std::nullopt;
}

void Preparations::started(qint32 handle) {
    for (Entry& e : m_entries)
        if (e.handle == handle)
            e.running = true;
}

void Preparations::take(qint32 handle, const Preparation& done) {
    for (Entry& e : m_entries) {
        if (e.handle != handle)
            continue;
        e.running = false;
        // Made for what was asked then: shown until what is asked now comes.
        e.preparation = done;
        e.preparation.state = stateFor(done, e.wanted);
    }
}

int Preparations::waiting() const {
    int n = 0;
    for (const Entry& e : m_entries)
        n += e.preparation.state == Preparation::State::Waiting;
    return n;
}

} // namespace quillon
