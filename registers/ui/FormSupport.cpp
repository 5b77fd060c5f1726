#include "registers/ui/FormSupport.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

namespace zav::ui {

namespace {

class FocusHighlight : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            auto* box = static_cast<QLineEdit*>(watched);
            QPalette p = box->palette();
            const QPalette window = box->window()->palette();
            p.setColor(QPalette::Base, event->type() == QEvent::FocusIn
                                           ? window.color(QPalette::ToolTipBase)
                                           : window.color(QPalette::Window));
            box->setPalette(p);
        }
        return false;
    }
};

}  // namespace

QLineEdit* addFormBox(QWidget* form, QGridLayout* grid, int row, int index, const QString& label,
                      int maxLength, bool editable) {
    auto* caption = new QLabel(label, form);
    auto* box = new QLineEdit(form);
    box->setObjectName(QStringLiteral("Tx%1").arg(index));
    if (maxLength > 0) box->setMaxLength(maxLength);
    if (!editable) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
    }
    const int chars = maxLength > 0 ? qMin(maxLength, 30) : 30;
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString(chars + 1, QLatin1Char('W'))) / 1);
    caption->setBuddy(box);
    grid->addWidget(caption, row, 0, Qt::AlignRight);
    grid->addWidget(box, row, 1, Qt::AlignLeft);
    return box;
}

void installFocusHighlight(QLineEdit* box) {
    QPalette p = box->palette();
    p.setColor(QPalette::Base, box->palette().color(QPalette::Window));
    box->setPalette(p);
    box->installEventFilter(new FocusHighlight(box));
}

}  // namespace zav::ui
