// SPDX-License-Identifier: GPL-3.0-or-later
#include "currentsheet.h"

#include "platform.h"
#include "sheettext.h"

namespace quillon {

const Tamanho& CurrentSheet::tamanho() const {
    return *tamanhoPorCodigo(m_tipo);
}

void CurrentSheet::choose(const Tamanho& tamanho) {
    if (tamanho.codigo != m_tipo)
        m_options.printed.clear();
    m_tipo = tamanho.codigo;
    m_chosen = true;
}

void CurrentSheet::toggleTile(int index) {
    const int count = tamanho().tiles();
    if (index < 0 || index >= count)
        return;
    if (m_options.printed.size() != count)
        m_options.printed = QVector<bool>(count, true);
    m_options.printed[index] = !m_options.printed[index];
}

void CurrentSheet::allTiles() {
    m_options.printed.clear();
}

void CurrentSheet::setCutMarks(bool on) {
    m_options.cutMarks = on;
}

void CurrentSheet::refresh(Platform& platform) {
    m_geometry.reset();
    m_problem.clear();
    try {
        m_printer = platform.currentPrinterName();
        if (m_printer.isEmpty())
            m_problem = QStringLiteral("Nenhuma impressora está instalada.");
        else
            m_geometry = platform.printerGeometry(m_printer);
    } catch (const RuntimeError& error) {
        m_problem = error.detail().isEmpty() ? error.description() : error.detail();
    }
}

Sheet CurrentSheet::sheet() const {
    PrinterGeometry geometry = m_geometry ? *m_geometry : wholePageA4();
    if (!m_geometry)
        geometry.printer = m_printer;
    return montaFolha(tamanho(), geometry, m_options);
}

QStringList CurrentSheet::lines(QSize picture) const {
    QStringList linhas;
    if (!m_chosen)
        linhas << QStringLiteral("Nenhum tamanho escolhido: Imprimir usa %1")
                      .arg(tamanho().nome().toString());
    linhas << linhasDaFolha(sheet(), picture);
    if (!m_problem.isEmpty())
        linhas << QStringLiteral("Impressora não consultada: %1").arg(m_problem);
    return linhas;
}

} // namespace quillon
