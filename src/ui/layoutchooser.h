// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ownlayout.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVector>

#include <optional>

class QComboBox;
class QDialog;
class QWidget;

namespace quillon {

class Platform;
class PrinterChooser;
class SheetDocument;

/**
 * "Tamanhos": the twelve layouts of the table, the user's own after a line,
 * and "Novo tamanho...", which opens the dialog that makes, changes and
 * deletes them. A choice goes into the current sheet and is kept for the
 * next run.
 */
class LayoutChooser : public QObject {
    Q_OBJECT
public:
    /** `printers` tells the papers a new layout of one's own is shown on. */
    LayoutChooser(Platform& platform, SheetDocument& document, const PrinterChooser& printers,
                  QComboBox* box, QWidget* dialogParent);

    /** Fills the list with the user's own layouts and chooses the layout of the last run. */
    void load();
    /** Own layouts of the settings that could not be read, said beside the sheet. */
    const QStringList& ignored() const { return m_ignored; }

    /** The user's choice in the list. */
    void cboTam_Click();
    /** Enter in the box: the typed name chosen, as a click on it would; nothing printed. */
    void cboTam_Enter();
    /**
     * The document's layout shown in the box, as it is chosen already (a
     * sheet read from a file: an own layout by its numbers, used, not added
     * to the saved ones; an ID document's sheet by what it holds).
     */
    void showChosen();

signals:
    /**
     * A layout was chosen: `tileAspect` is its tile's width over height, or
     * nullopt for the one layout whose preview keeps its shape ("3x4.7").
     */
    void chosen(std::optional<double> tileAspect);

private:
    void loadOwnLayouts();
    bool choose(const QString& text);
    const OwnLayout* ownLayoutByName(const QString& name) const;
    void openNewLayout();
    void newLayout_Save(const OwnLayout& layout);
    void newLayout_Remove(const QString& name);

    QString chosenName() const;
    Platform& m_platform;
    SheetDocument& m_document;
    const PrinterChooser& m_printers;
    QComboBox* m_box;
    QWidget* m_dialogParent;
    QVector<OwnLayout> m_ownLayouts; // as listed
    QStringList m_ignored;
    QPointer<QDialog> m_newLayout;
};

} // namespace quillon
