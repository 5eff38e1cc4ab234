// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheetview.h"

#include <QApplication>

#include "sheetdrawing.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace quillon {

SheetView::SheetView(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
}

void SheetView::setSheet(const Sheet& sheet) {
    m_sheet = sheet;
    update();
}

void SheetView::setPictures(const QVector<Picture>& pictures) {
    m_pictures = pictures;
    update();
}

void SheetView::setProof(const ColourProfile& profile, RenderingIntent intent, QColor outOfGamut) {
    m_proof = profile;
    m_proofIntent = intent;
    m_outOfGamut = outOfGamut;
    m_paper = profile.isNull() ? QColor(Qt::white) : profile.paperWhite(intent);
    m_tileKeys.fill(QString()); // every tile drawn again
    update();
}

void SheetView::setZoom(double pixelsPerPoint) {
    m_zoom = pixelsPerPoint;
    updateGeometry();
    update();
}

QRectF SheetView::paperRect() const {
    const QSizeF a4 = m_sheet.paperSize.isEmpty() ? a4Paper() : m_sheet.paperSize;
    if (m_zoom > 0)
        return QRectF(QPointF(0, 0), a4 * m_zoom);
    // Fitted and centred, whole pixels, a pixel short of the edges for the frame.
    const double scale = std::min((width() - 2) / a4.width(), (height() - 2) / a4.height());
    const QSizeF size(std::floor(a4.width() * scale), std::floor(a4.height() * scale));
    return QRectF(QPointF(std::floor((width() - size.width()) / 2),
                          std::floor((height() - size.height()) / 2)),
                  size);
}

QSize SheetView::sizeHint() const {
    if (m_zoom > 0)
        return ((m_sheet.paperSize.isEmpty() ? a4Paper() : m_sheet.paperSize) * m_zoom).toSize();
    return QSize(119, 168);
}

void SheetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF paper = paperRect();
    const QSize size = tilePixels(m_sheet, paper);
    const qsizetype n = std::max<qsizetype>(1, m_pictures.size());
    m_tiles.resize(n);
    m_tileKeys.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        const Picture picture = m_pictures.value(i);
        Sheet own = m_sheet; // the key and the image of this picture's frame
        own.frame = i < m_sheet.frames.size() ? m_sheet.frames.at(i) : m_sheet.frame;
        const QString key = tileKey(picture.handle(), size, own);
        if (key != m_tileKeys.at(i)) {
            m_tiles[i] = tileImage(picture.preview(), picture.size(), own.frame, own.mirror, size,
                                   picture.surround());
            if (!m_proof.isNull())
                m_tiles[i] = m_proof.proof(m_tiles[i], m_proofIntent, m_outOfGamut);
            m_tileKeys[i] = key;
        }
    }
    drawSheet(painter, paper, m_sheet,
              m_pictures.size() > 1 ? m_tiles : QVector<QImage>{m_tiles.first()}, true, m_paper);
    painter.setPen(QPen(QColor(90, 90, 90), 0));
    painter.drawRect(paper.adjusted(-0.5, -0.5, 0.5, 0.5));
    // Reached by Tab: a dotted line round the sheet says so.
    if (hasFocus()) {
        painter.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

// Enter or space does what a click does, for whoever works with the keyboard.
void SheetView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SheetView::mousePressEvent(QMouseEvent* event) {
    m_dragged = false;
    m_pressed.reset();
    m_pressedTile = tileAt(m_sheet, paperRect(), event->position());
    if (event->button() == Qt::LeftButton && m_pressedTile >= 0)
        m_pressed = event->position();
}

// Dragging inside a tile moves the picture in every tile; a hand that
// shakes within the platform's drag distance still clicks.
void SheetView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || !(event->buttons() & Qt::LeftButton) || m_sheet.tiles.isEmpty())
        return;
    const QPointF moved = event->position() - *m_pressed;
    if (!m_dragged && moved.manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragged = true;
    const QSize tile = tilePixels(m_sheet, paperRect());
    // A turned tile holds the picture turned a quarter counter-clockwise:
    // its right is up the sheet, its bottom to the sheet's right.
    const QPointF upright = m_sheet.turned ? QPointF(-moved.y(), moved.x()) : moved;
    emit pictureDragged(QPointF(upright.x() / tile.width(), upright.y() / tile.height()),
                        m_pressedTile);
    m_pressed = event->position();
}

void SheetView::mouseReleaseEvent(QMouseEvent* event) {
    const bool dragged = m_dragged;
    m_pressed.reset();
    m_dragged = false;
    if (dragged || event->button() != Qt::LeftButton ||
        !rect().contains(event->position().toPoint()))
        return;
    emit clicked();
    const int tile = tileAt(m_sheet, paperRect(), event->position());
    if (tile >= 0)
        emit tileClicked(tile, event->modifiers());
}

SheetWindow::SheetWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Folha"));
    setObjectName(QStringLiteral("Folha"));
    auto* fit = new QPushButton(QStringLiteral("Ajustar à página"));
    fit->setObjectName(QStringLiteral("cmdAjustar"));
    auto* actual = new QPushButton(QStringLiteral("100 %"));
    actual->setObjectName(QStringLiteral("cmdTamanhoReal"));
    auto* all = new QPushButton(QStringLiteral("Todos"));
    all->setObjectName(QStringLiteral("cmdTodos"));
    all->setToolTip(QStringLiteral("Clique num quadro para não imprimi-lo; Todos volta a imprimir "
                                   "todos. Com várias imagens, o clique dá ao quadro a imagem "
                                   "escolhida na lista, e Ctrl+clique o desliga"));
    m_marks = new QCheckBox(QStringLiteral("Marcas de corte"));
    m_marks->setObjectName(QStringLiteral("chkMarcas"));
    auto* calibrate = new QPushButton(QStringLiteral("Calibrar impressora..."));
    calibrate->setObjectName(QStringLiteral("cmdCalibrar"));
    auto* saveImage = new QPushButton(QStringLiteral("Salvar como imagem..."));
    saveImage->setObjectName(QStringLiteral("cmdSalvarImagem"));
    saveImage->setToolTip(
        QStringLiteral("A folha numa imagem JPEG, PNG ou TIFF do tamanho do papel, "
                       "a 300 dpi, para laboratórios de foto"));
    auto* saveSheet = new QPushButton(QStringLiteral("Salvar folha..."));
    saveSheet->setObjectName(QStringLiteral("cmdSalvarFolha"));
    saveSheet->setToolTip(QStringLiteral("A folha num arquivo, para imprimir de novo: o tamanho, "
                                         "as imagens, os enquadramentos e os quadros"));
    auto* openSheet = new QPushButton(QStringLiteral("Abrir folha..."));
    openSheet->setObjectName(QStringLiteral("cmdAbrirFolha"));
    for (QPushButton* b : {fit, actual, all, saveImage, saveSheet, openSheet, calibrate})
        b->setFocusPolicy(Qt::NoFocus);
    m_marks->setFocusPolicy(Qt::NoFocus);
    m_view = new SheetView;
    m_view->setObjectName(QStringLiteral("sheetViewLarge"));
    m_view->setCursor(Qt::ArrowCursor);
    m_scroll = new QScrollArea;
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setWidget(m_view);
    m_scroll->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);

    // A job of several sheets: each one seen in turn.
    m_previous = new QPushButton(QStringLiteral("\u25c0"));
    m_previous->setObjectName(QStringLiteral("cmdFolhaAnterior"));
    m_previous->setToolTip(QStringLiteral("A folha anterior do trabalho"));
    m_next = new QPushButton(QStringLiteral("\u25b6"));
    m_next->setObjectName(QStringLiteral("cmdFolhaSeguinte"));
    m_next->setToolTip(QStringLiteral("A folha seguinte do trabalho"));
    m_page = new QLabel;
    m_page->setObjectName(QStringLiteral("lblPagina"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_previous, m_next, m_page}) {
        w->setFocusPolicy(Qt::NoFocus);
        w->hide();
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_previous);
    buttons->addWidget(m_page);
    buttons->addWidget(m_next);
    buttons->addWidget(fit);
    buttons->addWidget(actual);
    buttons->addSpacing(12);
    buttons->addWidget(all);
    buttons->addWidget(m_marks);
    buttons->addStretch();
    buttons->addWidget(saveImage);
    buttons->addWidget(saveSheet);
    buttons->addWidget(openSheet);
    buttons->addWidget(calibrate);
    // What the mouse does on the sheet, where the user looks: under it, and
    // on the sheet itself.
    const QString gestures = QStringLiteral(
        "Clique num quadro: dá a ele a imagem escolhida na lista (com uma só, liga ou desliga o "
        "quadro). Ctrl+clique: desliga o quadro. Arrastar: move a foto nos quadros. Ctrl+roda "
        "do mouse: aumenta ou diminui a foto nos quadros.");
    auto* hint = new QLabel(gestures);
    hint->setObjectName(QStringLiteral("lblGestos"));
    hint->setWordWrap(true);
    m_view->setToolTip(gestures);
    // The printer's colour profile for this paper, and the sheet seen as
    // it will print through it.
    auto* profileLabel = new QLabel(QStringLiteral("Perfil de cor:"));
    m_profile = new QComboBox;
    m_profile->setObjectName(QStringLiteral("cboPerfil"));
    m_profile->setMinimumContentsLength(28);
    m_profile->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    profileLabel->setBuddy(m_profile);
    m_intent = new QComboBox;
    m_intent->setObjectName(QStringLiteral("cboIntencao"));
    m_intent->addItem(QStringLiteral("Relativa (cores exatas)"), int(RenderingIntent::Relative));
    m_intent->addItem(QStringLiteral("Perceptiva (todas aproximadas)"),
                      int(RenderingIntent::Perceptual));
    m_intent->setToolTip(QStringLiteral(
        "Relativa: as cores que a impressora alcança saem exatas, as outras na mais próxima "
        "(fotos de documento). Perceptiva: todas as cores se aproximam juntas, para fotos "
        "com cores fortes que a impressora não alcança"));
    m_proof = new QCheckBox(QStringLiteral("Prova na tela"));
    m_proof->setObjectName(QStringLiteral("chkProva"));
    m_proof->setToolTip(QStringLiteral("A folha como sairá impressa pelo perfil, no branco do papel"));
    m_gamut = new QCheckBox(QStringLiteral("Marcar o que ela não alcança"));
    m_gamut->setObjectName(QStringLiteral("chkForaDoAlcance"));
    m_gamut->setToolTip(QStringLiteral("Pinta de magenta as cores que a impressora não imprime"));
    m_gamut->setEnabled(false);
    auto* colour = new QHBoxLayout;
    colour->addWidget(profileLabel);
    colour->addWidget(m_profile, 1);
    colour->addWidget(m_intent);
    colour->addWidget(m_proof);
    colour->addWidget(m_gamut);
    connect(m_profile, &QComboBox::activated, this, [this](int index) {
        const QVariant path = m_profile->itemData(index);
        if (path.isValid())
            emit profileChosen(path.toString());
        else
            emit profileFileWanted();
    });
    connect(m_intent, &QComboBox::activated, this, [this](int index) {
        emit intentChosen(RenderingIntent(m_intent->itemData(index).toInt()));
    });
    connect(m_proof, &QCheckBox::toggled, this, [this](bool on) {
        m_gamut->setEnabled(on);
        emit proofChanged();
    });
    connect(m_gamut, &QCheckBox::toggled, this, &SheetWindow::proofChanged);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(colour);
    layout->addWidget(m_scroll);
    layout->addWidget(hint);
    connect(m_previous, &QPushButton::clicked, this, [this] { showSheetAt(m_shown - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showSheetAt(m_shown + 1); });
    connect(fit, &QPushButton::clicked, this, &SheetWindow::fitPage);
    connect(actual, &QPushButton::clicked, this, &SheetWindow::actualSize);
    connect(all, &QPushButton::clicked, this, &SheetWindow::allTiles);
    connect(calibrate, &QPushButton::clicked, this, &SheetWindow::calibrate);
    connect(saveImage, &QPushButton::clicked, this, &SheetWindow::saveImage);
    connect(saveSheet, &QPushButton::clicked, this, &SheetWindow::saveSheet);
    connect(openSheet, &QPushButton::clicked, this, &SheetWindow::openSheet);
    connect(m_marks, &QCheckBox::toggled, this, &SheetWindow::cutMarksToggled);
    resize(620, 800);
    fitPage();
}

void SheetWindow::showProfiles(const QVector<InstalledProfile>& offered, const QString& chosen,
                               RenderingIntent intent, const QString& printer) {
    const QSignalBlocker blockProfile(m_profile);
    const QSignalBlocker blockIntent(m_intent);
    // Asked again at every change of the sheet (a frame dragged): the list
    // is filled again only when what it lists changes.
    QStringList listed{chosen, printer};
    for (const InstalledProfile& p : offered)
        listed << p.path;
    if (listed != m_profilesListed)
        fillProfiles(offered, chosen, printer);
    m_profilesListed = listed;
    m_profile->setCurrentIndex(std::max(0, m_profile->findData(chosen)));
    m_intent->setCurrentIndex(m_intent->findData(int(intent)));
    m_intent->setEnabled(!printer.isEmpty() && !chosen.isEmpty());
}

void SheetWindow::fillProfiles(const QVector<InstalledProfile>& offered, const QString& chosen,
                               const QString& printer) {
    m_profile->clear();
    m_profile->addItem(QStringLiteral("Nenhum (o driver cuida da cor)"), QString());
    bool listed = chosen.isEmpty();
    for (const InstalledProfile& p : offered) {
        // Its own name and its file's: two files may say the same name.
        m_profile->addItem(QStringLiteral("%1 (%2)").arg(p.description, QFileInfo(p.path).fileName()),
                           p.path);
        m_profile->setItemData(m_profile->count() - 1, p.path, Qt::ToolTipRole);
        listed |= p.path == chosen;
    }
    // One chosen from elsewhere is offered with the rest.
    if (!listed) {
        m_profile->insertItem(1, QFileInfo(chosen).fileName(), chosen);
        m_profile->setItemData(1, chosen, Qt::ToolTipRole);
    }
    m_profile->addItem(QStringLiteral("Escolher arquivo..."));
    m_profile->setToolTip(printer.isEmpty()
                              ? QStringLiteral("Escolha uma impressora para dar a ela um perfil de cor")
                              : QStringLiteral("O perfil de cor de %1 para este papel").arg(printer));
    m_profile->setEnabled(!printer.isEmpty());
}

bool SheetWindow::proofOn() const {
    return m_proof->isChecked();
}

bool SheetWindow::gamutOn() const {
    return m_proof->isChecked() && m_gamut->isChecked();
}

void SheetWindow::setSheets(const QVector<Sheet>& sheets) {
    m_sheets = sheets;
    showSheetAt(m_shown < m_sheets.size() ? m_shown : 0);
}

void SheetWindow::showSheetAt(int index) {
    if (index < 0 || index >= m_sheets.size())
        return;
    m_shown = index;
    m_view->setSheet(m_sheets.at(index));
    const bool several = m_sheets.size() > 1;
    for (QWidget* w : std::initializer_list<QWidget*>{m_previous, m_next, m_page})
        w->setVisible(several);
    m_page->setText(QStringLiteral("folha %1 de %2").arg(index + 1).arg(m_sheets.size()));
    m_previous->setEnabled(index > 0);
    m_next->setEnabled(index + 1 < m_sheets.size());
}

void SheetWindow::showCutMarks(bool on) {
    const QSignalBlocker blocker(m_marks);
    m_marks->setChecked(on);
}

void SheetWindow::fitPage() {
    m_scroll->setWidgetResizable(true);
    m_view->setZoom(0);
}

void SheetWindow::actualSize() {
    applyZoom(logicalDpiX() / 72.0);
}

namespace {
QSizeF paperOf(const SheetView* view) {
    return view->sheet().paperSize.isEmpty() ? a4Paper() : view->sheet().paperSize;
}
} // namespace

void SheetWindow::zoomBy(double factor) {
    const double current =
        m_view->zoom() > 0 ? m_view->zoom() : m_view->paperRect().width() / paperOf(m_view).width();
    applyZoom(current * factor);
}

void SheetWindow::applyZoom(double pixelsPerPoint) {
    // From a tenth of the screen's size to eight times the real size.
    const double real = logicalDpiX() / 72.0;
    m_scroll->setWidgetResizable(false);
    m_view->setZoom(std::clamp(pixelsPerPoint, real / 10, real * 8));
    m_view->resize(m_view->sizeHint());
}

void SheetWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SheetWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const int steps = wheel->angleDelta().y() / 120;
        // Ctrl+wheel sizes the picture in the tiles; the wheel alone, the page.
        if (steps != 0 && wheel->modifiers().testFlag(Qt::ControlModifier))
            emit frameZoomed(std::pow(1.1, -steps));
        else if (steps != 0)
            zoomBy(std::pow(1.25, steps));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quillon
