// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "face.h"
#include "frame.h"
#include "picture.h"
#include "runtimeerror.h"

#include <QString>
#include <QVector>

#include <optional>

namespace quillon {

class Platform;
class SheetDocument;

/** What a picture of the sheet asks of the preparation, as the document stands. */
struct PreparationRequest {
    bool face = false; ///< its face found, and it made ready as `retouch` says
    int chosen = -1;   ///< the face to frame of those found, from the left, from 0; -1 the main one
    Retouch retouch;
    bool operator==(const PreparationRequest&) const = default;
};

/**
 * What the document asks of picture `index` now; `loaded` is the picture's
 * size where the document does not know it yet (a picture just read).
 */
PreparationRequest preparationRequest(const SheetDocument& document, int index,
                                      QSize loaded = {});

/**
 * One picture's preparation: its face looked for, and the picture levelled
 * and given its background as asked. Kept whatever becomes of it: a picture
 * whose request changes waits for the new one, its last results shown
 * meanwhile, so that the sheet does not jump to a centred crop and back.
 */
struct Preparation {
    enum class State {
        NotNeeded, ///< nothing to find: the picture prints as loaded
        Waiting,   ///< to be prepared for the request the document makes now
        Ready,     ///< prepared: a face found, or none (a centred crop)
        Failed,    ///< the face could not be looked for: `reason` says why
    };
    State state = State::NotNeeded;
    /** The request the results below answer; none yet when they are the empty default. */
    PreparationRequest madeFor;
    QString reason;           ///< why it failed
    ErrorCode failure = ErrorCode::InvalidCall; ///< the error it failed with
    bool searched = false;    ///< a face was looked for (the results are an answer)
    /** Every face found, from the picture's left, in the pixels of the picture as loaded. */
    QVector<Face> faces;
    /**
     * Which of them is framed: the one asked for, or the main one where
     * none was or the one asked for is not there; -1 when there is none.
     */
    int chosen = -1;
    std::optional<Face> face; ///< the face framed, where it is in `picture`
    Picture picture; ///< the picture made ready (levelled, its new background); null: as loaded
    std::optional<double> top;    ///< the top of the head found in `picture`
    Levelling levelling;          ///< the turn that levelled the eyes
    double tilt = 0;              ///< the eye line's slope in the photo as taken, in degrees
    double backgroundSpread = -1; ///< < 0 unknown
    double sharpness = -1;        ///< < 0 unknown
    double clothesLost = -1;      ///< the clothes a new background took; < 0 unknown
    double faceLost = -1;         ///< the face a new background took; < 0 unknown

    /** Whether the results count: the document asks for the face of this picture. */
    bool used() const { return state != State::NotNeeded; }
    /**
     * Whether the picture made ready goes on beyond its edges in a plain
     * background (a document's frame may take room the photo lacks).
     */
    bool roomBeyond() const { return used() && picture.surround().isValid(); }
    /** The picture as its tiles print it: `loaded` made ready, as far as it has been. */
    Picture printed(const Picture& loaded) const {
        return used() && !picture.isNull() ? picture : loaded;
    }
};

/**
 * Prepares `picture` as `request` asks: its faces looked for (unless
 * `found` gives them, from an earlier search of the same picture), and the
 * picture made ready around the chosen one. Takes up to a second or two:
 * runs on any thread. Never throws: a detector that cannot run is a Failed
 * preparation with its reason.
 */
Preparation prepare(Platform& platform, const Picture& picture, const PreparationRequest& request,
                    const std::optional<QVector<Face>>& found = std::nullopt);

/**
 * The pipeline the window drives: every picture of the document with its
 * preparation and state, known by its handle so that pictures can move in
 * the list. It runs nothing itself: the window prepares on a worker thread
 * what next() gives, one picture at a time, and hands the result to take().
 */
class Preparations {
public:
    /**
     * Brings the states in line with the document and its pictures (as
     * loaded, in the document's order): a picture whose request changed
     * waits again, keeping its last results to show; one that needs nothing
     * prints as loaded.
     */
    void update(const SheetDocument& document, const QVector<Picture>& loaded);
    /** Picture `index`'s preparation, as far as it has come. */
    const Preparation& at(int index) const;
    /** All of them, in the document's order. */
    QVector<Preparation> all() const;
    /** The next picture to prepare, and what for: a waiting one nobody is preparing. */
    struct Next {
        Picture picture;
        PreparationRequest request;
        std::optional<QVector<Face>> found; ///< its faces, when they were looked for already
    };
    std::optional<Next> next() const;
    /** The picture of `handle` is being prepared. */
    void started(qint32 handle);
    /**
     * A preparation done: taken for the picture of `handle` when it is
     * still on the sheet; its state is what the document asks now (a
     * request changed meanwhile waits again).
     */
    void take(qint32 handle, const Preparation& done);
    /** How many pictures wait for theirs; 0 when every one is ready or needs none. */
    int waiting() const;

private:
    struct Entry {
        qint32 handle = 0;
        Picture picture;
        PreparationRequest wanted;
        Preparation preparation;
        bool running = false;
    };
    QVector<Entry> m_entries;
};

} // namespace quillon
