/*
 * Builds the help window's text and shows it in one label under a bar with a single button. The
 * constructor gets the whole text from the static helpText, which needs no window, and text()
 * reads it back from the label.
 */
#include "app/ui/Ajuda.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Startup.h"
#include "services/RunContext.h"

namespace zav::ui {

QString Ajuda::helpText(const QString& front, const QList<KeyHelp>& keys, const RunContext& context) {
    QStringList lines{QStringLiteral("Teclas da janela ") + front + QLatin1Char(':')};
    // The first pass finds the longest key name, the second pads to it. With "F1" and "Ctrl+P" the
    // width is 6, so both names fill 8 characters after the indent of 2 and the descriptions start
    // at the eleventh. An empty list leaves just the heading above the version.
    qsizetype width = 0;
    for (const KeyHelp& key : keys) width = std::max(width, key.key.size());
    for (const KeyHelp& key : keys)
        lines << QStringLiteral("  ") + key.key.leftJustified(width + 2) + key.what;
    lines << QString() << Startup::versionText()
          << QStringLiteral("Pasta de dados: ") + QDir::toNativeSeparators(context.folder)
          << QStringLiteral("Banco da pasta: ") + context.bank().code + QStringLiteral(" - ") + context.bank().name
          << QString()
          << QStringLiteral("Manual: man zav (o mesmo texto sai com zav --manual);")
          << QStringLiteral("as execuções sem janelas: zav --help.");
    return lines.join(QLatin1Char('\n'));
}

Ajuda::Ajuda(const QString& front, const QList<KeyHelp>& keys, const RunContext& context, QWidget* parent)
    : ZavDialog(parent) {
    setObjectName(QStringLiteral("Ajuda"));
    setWindowTitle(QStringLiteral("AJUDA"));
    const ButtonBar bar = newButtonBar(this, {twoLineCaption(QStringLiteral("Sai&r"), QStringLiteral("< Esc >"))});
    m_text = new QLabel(helpText(front, keys, context), this);
    m_text->setObjectName(QStringLiteral("lblAjuda"));
    m_text->setFont(windowFont());
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar.widget);
    layout->addWidget(m_text);
    // The bar was given one caption, so index 0 is its button; it closes the window as a rejected
    // dialog.
    connect(bar.buttons.at(0), &QPushButton::clicked, this, &QDialog::reject);
}

QString Ajuda::text() const { return m_text->text(); }

}  // namespace zav::ui
