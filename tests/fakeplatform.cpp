// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeplatform.h"

#include "pictureloader.h"

namespace quillon::test {

void FakePlatform::record(const QString& operation, const QString& text) {
    if (operation == failOn && m_seen[operation]++ >= failAfter)
        throw RuntimeError(ErrorCode::PrinterError, QStringLiteral("falha simulada em ") + operation);
    calls << text;
}

void FakePlatform::setCurrentPrinter(int index) {
    record(QStringLiteral("SetPrinter"), QStringLiteral("SetPrinter %1").arg(index));
    current = index;
}

void FakePlatform::setCopies(qint16 copies) {
    record(QStringLiteral("Copies"), QStringLiteral("Copies %1").arg(copies));
}

void FakePlatform::setPaperSize(qint16 paperSize) {
    record(QStringLiteral("PaperSize"), QStringLiteral("PaperSize %1").arg(paperSize));
}

void FakePlatform::print() { record(QStringLiteral("Print"), QStringLiteral("Print")); }

void FakePlatform::paintPicture(const Picture& picture, float x1, float y1, qint32 width1,
                                qint32 height1) {
    record(QStringLiteral("PaintPicture"), QStringLiteral("PaintPicture %1 %2 %3 %4 %5")
                                               .arg(picture.handle())
                                               .arg(double(x1))
                                               .arg(double(y1))
                                               .arg(width1)
                                               .arg(height1));
}

void FakePlatform::endDoc() { record(QStringLiteral("EndDoc"), QStringLiteral("EndDoc")); }
void FakePlatform::killDoc() { record(QStringLiteral("KillDoc"), QStringLiteral("KillDoc")); }

Picture FakePlatform::loadPicture(const QString& fileName) { return loadPictureFile(fileName); }

bool FakePlatform::showOpen(QWidget*, QString& fileName) {
    const QString answer = openAnswers.value(openCount++);
    if (answer.isEmpty())
        return false;
    fileName = answer;
    return true;
}

QStringList FakePlatform::callsOf(const QString& prefix) const {
    QStringList result;
    for (const QString& c : calls)
        if (c.startsWith(prefix))
            result << c;
    return result;
}

} // namespace quillon::test
