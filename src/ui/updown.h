// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace quillon {

/**
 * A pair of up and down arrows bound to a text box: each step writes the new
 * value, 1 to 50, into the box's text, and nothing else touches the text.
 * A step starts from the number in the box when it holds a whole number, so
 * that typing 10 and pressing up gives 11.
 */
class UpDown : public QWidget {
    Q_OBJECT
public:
    static constexpr int Minimum = 1;
    static constexpr int Maximum = 50;

    explicit UpDown(QWidget* parent = nullptr);

    void setBuddy(QLineEdit* buddy);
    int value() const { return m_value; }
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

public slots:
    void stepUp();
    void stepDown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void step(int delta);

    QLineEdit* m_buddy = nullptr;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_value = Minimum;
};

} // namespace quillon
