// SPDX-License-Identifier: GPL-3.0-or-later
#include "facedialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>

namespace quillon {

namespace {
// The photo fits this room: large enough to tell faces apart in a group.
constexpr int ShownSide = 640;
} // namespace

/** The photo with the faces outlined, the framed one in a colour of its own. */
class FacesView : public QWidget {
public:
    FacesView(const QImage& photo, QSize size, const QVector<Face>& faces, int framed,
              std::function<void(int)> clicked)
        : m_faces(faces), m_framed(framed), m_clicked(std::move(clicked)) {
        setObjectName(QStringLiteral("fotoRostos"));
        const QSize shown = size.scaled(ShownSide, ShownSide, Qt::KeepAspectRatio);
        m_photo = photo.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scale = size.width() > 0 ? double(shown.width()) / size.width() : 1;
        setFixedSize(shown);
        setCursor(Qt::PointingHandCursor);
    }

    // A face's box, a little larger so that the hair and chin are in it too.
    QRectF area(int index) const {
        if (index < 0 || index >= m_faces.size())
            return {};
        const QRectF box = m_faces.at(index).box;
        const QRectF scaled(box.topLeft() * m_scale, box.size() * m_scale);
        const double grow = scaled.width() * 0.15;
        return scaled.adjusted(-grow, -grow, grow, grow);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, m_photo);
        p.setRenderHint(QPainter::Antialiasing);
        QFont font = p.font();
        font.setBold(true);
        p.setFont(font);
        for (int i = 0; i < m_faces.size(); ++i) {
            const QRectF box = area(i);
            const QColor colour = i == m_framed ? QColor(255, 200, 0) : QColor(255, 255, 255);
            p.setPen(QPen(Qt::black, 4));
            p.drawRect(box);
            p.setPen(QPen(colour, 2));
            p.drawRect(box);
            // The number above the box, where the customer's forehead is not.
            const QString number = QString::number(i + 1);
            const QRectF label(box.left(), box.top() - 20, 22, 18);
            p.fillRect(label, Qt::black);
            p.setPen(colour);
            p.drawText(label, Qt::AlignCenter, number);
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        // Of boxes that overlap, the smallest: the face nearer the click.
        int hit = -1;
        for (int i = 0; i < m_faces.size(); ++i)
            if (area(i).contains(event->position()) &&
                (hit < 0 || area(i).width() < area(hit).width()))
                hit = i;
        if (hit >= 0)
            m_clicked(hit);
    }

private:
    QImage m_photo;
    QVector<Face> m_faces;
    int m_framed;
    double m_scale = 1;
    std::function<void(int)> m_clicked;
};

FaceDialog::FaceDialog(const QImage& photo, QSize size, const QVector<Face>& faces, int framed,
                       QWidget* parent)
    : QDialog(parent), m_chosen(framed) {
    setObjectName(QStringLiteral("escolheRosto"));
    setWindowTitle(QStringLiteral("Outro rosto"));
    auto* intro = new QLabel(
        QStringLiteral("%1 rostos na foto, numerados da esquerda; o enquadrado está em amarelo. "
                       "Clique no rosto que vai nos quadros.")
            .arg(faces.size()));
    intro->setWordWrap(true);
    m_view = new FacesView(photo, size, faces, framed, [this](int index) { choose(index); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_view, 0, Qt::AlignHCenter);
    layout->addWidget(buttons);
}

QRectF FaceDialog::faceArea(int index) const {
    return m_view->area(index);
}

// A face's number on the keyboard, for those who would rather not aim.
void FaceDialog::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key >= Qt::Key_1 && key <= Qt::Key_9 && !m_view->area(key - Qt::Key_1).isEmpty()) {
        choose(key - Qt::Key_1);
        return;
    }
    QDialog::keyPressEvent(event);
}

void FaceDialog::choose(int index) {
    m_chosen = index;
    accept();
}

} // namespace quillon
