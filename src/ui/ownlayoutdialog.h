// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ownlayout.h"
#include "papergeometry.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace quillon {

/**
 * "Novo tamanho": makes, changes or deletes the user's own layouts: a name,
 * a paper, borderless or not, a tile in millimetres, the gap between
 * tiles and whether they may turn to fit more, with common sizes ready to
 * pick. What the layout gives on the
 * chosen printer is said as it is typed.
 */
class OwnLayoutDialog : public QDialog {
    Q_OBJECT
public:
    OwnLayoutDialog(const QVector<OwnLayout>& saved, const PrinterGeometry& printer,
                    QWidget* parent = nullptr);
    /** The layout as typed; nullopt with the reason in `why` when it is not one. */
    std::optional<OwnLayout> typed(QString* why = nullptr) const;

signals:
    void save(const quillon::OwnLayout& layout);
    void remove(const QString& name);

private:
    void load(int index);
    void preset(int index);
    void showResult();
    void saveClicked();

    QVector<OwnLayout> m_saved;
    PrinterGeometry m_printer;
    QComboBox* m_list;
    QLineEdit* m_name;
    QComboBox* m_paper;
    QCheckBox* m_borderless;
    QComboBox* m_presets;
    QLineEdit* m_tile;
    QLineEdit* m_gap;
    QCheckBox* m_upright;
    QLabel* m_result;
};

} // namespace quillon
