#include "lots/ui/LotUi.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "app/Dialogs.h"
#include "app/ui/ZavDialog.h"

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
    auto* shortcut = new QShortcut(key, window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, [window, index] {
        QPushButton* b = window->button(index);
        if (b && b->isEnabled() && b->isVisible()) b->click();
    });
}

void showFailure(const store::DbError& error, const QString& separator) {
    dialogs().plain(QString::number(error.code) + separator + error.message);
}

QLabel* redLabel(const QString& text, const QString& objectName) {
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: #c00000;"));
    if (!objectName.isEmpty()) label->setObjectName(objectName);
    return label;
}

}  // namespace zav::ui
