/*
 * Builds the program's closing dialog, a picture above one button, and registers it in the window
 * catalogue, whose entry makes a new dialog on the heap for the parent it is given.
 */
#include "app/ui/TelaFinal.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/Artwork.h"
#include "widgets/WindowCatalog.h"

namespace zav::ui {

TelaFinal::TelaFinal(QWidget* parent) : ZavDialog(parent) {
    setObjectName(QStringLiteral("Tela_Final"));
    setWindowTitle(QStringLiteral("DÉBITO AUTOMÁTICO"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xff, 0xff, 0xe1));
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    // With no margin on three sides the picture reaches the window's edges; the 8 pixels at the
    // bottom keep the button off the frame.
    layout->setContentsMargins(0, 0, 0, 8);
    auto* picture = new Picture(Picture::Kind::Closing, this);
    picture->setObjectName(QStringLiteral("Image1"));
    // Fixed at its own size hint, so the layout can't stretch it.
    picture->setFixedSize(picture->sizeHint());
    layout->addWidget(picture);

    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    close->setObjectName(QStringLiteral("Fechar"));
    // Default and cancel button at once: Enter presses it; Esc rejects the dialog, which closes
    // it just the same.
    close->setDefault(true);
    close->setAutoDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignHCenter);
}

ZAV_REGISTER_WINDOW(Tela_Final,
                    [](QWidget* parent) -> ZavDialog* { return new TelaFinal(parent); });

}  // namespace zav::ui
