// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPointF>

class QLabel;
class QLineEdit;

namespace quillon {

/**
 * "Calibrar impressora": prints the calibration sheet on request, then takes
 * the two numbers read on it, in millimetres with a decimal comma. They are
 * checked here (numbers, within -20..20) and handed on only on confirm.
 */
class CalibrationDialog : public QDialog {
    Q_OBJECT
public:
    CalibrationDialog(const QString& printer, QPointF current, QWidget* parent = nullptr);
    /** The confirmed offset, in millimetres. */
    QPointF offset() const { return m_offset; }

    void accept() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

signals:
    void printSheet();

private:
    void showError(const QString& text);
    void fitHeight();

    QLineEdit* m_x;
    QLineEdit* m_y;
    QLabel* m_error;
    QPointF m_offset;
};

} // namespace quillon
