#include "lots/ui/LotUi.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include "services/Dialogs.h"
#include "store/ErrorText.h"
#include "widgets/WindowKeys.h"
#include "widgets/ZavDialog.h"

namespace zav::ui {

QPushButton* addBarButton(QBoxLayout* bar, int index, const QString& caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(QStringLiteral("Bt%1").arg(index));
    b->setAutoDefault(false);
    b->setMinimumHeight(40);
    bar->addWidget(b);
    return b;
}

void bindKey(ZavDialog* window, const QKeySequence& key, int index) {
    addWindowShortcut(window, key, [window, index] {
        QPushButton* b = window->button(index);
        if (b && b->isEnabled() && b->isVisible()) b->click();
    });
}

void showFailure(const store::DbError& error, const QString& separator) {
    dialogs().plain(store::errorText(error.code, error.message, separator));
}

void paintRed(QLabel* label) {
    // A palette, not a style sheet: a style sheet set before the label joins its window would
    // fix the label's font at the application's default instead of the window's.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xc0, 0x00, 0x00));
    label->setPalette(palette);
}

QLabel* redLabel(const QString& text, const QString& objectName) {
    auto* label = new QLabel(text);
    paintRed(label);
    if (!objectName.isEmpty()) label->setObjectName(objectName);
    return label;
}

}  // namespace zav::ui
