/*
 * Supplies the parts the register forms share: captioned boxes, focus colours, the button bar, the
 * correct-or-leave question and a wait cursor. A form calls addFormButtons() while it is built and
 * showFormButtonCaptions() when activated; both rely on button 0 leaving and button 1 saving.
 */
#include "registers/ui/FormSupport.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/Dialogs.h"
#include "widgets/ZavDialog.h"

namespace zav::ui {

namespace {

// Recolours a box as the focus comes and goes. The cast below holds because
// installFocusHighlight() puts it on QLineEdit objects only.
class FocusHighlight : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            auto* box = static_cast<QLineEdit*>(watched);
            QPalette p = box->palette();
            // Colours come from the window's palette because the box's own Base is the one being
            // changed.
            const QPalette window = box->window()->palette();
            p.setColor(QPalette::Base, event->type() == QEvent::FocusIn
                                           ? window.color(QPalette::ToolTipBase)
                                           : window.color(QPalette::Window));
            box->setPalette(p);
        }
        // False lets the box handle the focus event itself as well.
        return false;
    }
};

}  // namespace

QLineEdit* addFormBox(QWidget* form, QGridLayout* grid, int row, int index, const QString& label,
                      int maxLength, bool editable, const QString& trailing) {
    auto* caption = new QLabel(label, form);
    auto* box = new QLineEdit(form);
    box->setObjectName(QStringLiteral("Tx%1").arg(index));
    if (maxLength > 0) box->setMaxLength(maxLength);
    if (!editable) {
        box->setReadOnly(true);
        // A read-only QLineEdit would still take the focus by Tab or click.
        box->setFocusPolicy(Qt::NoFocus);
    }
    // Width is one W more than the length, counted up to 30: a length of 4 gives 5, and 0 or 40
    // gives 31.
    const int chars = maxLength > 0 ? qMin(maxLength, 30) : 30;
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString(chars + 1, QLatin1Char('W'))));
    caption->setBuddy(box);
    grid->addWidget(caption, row, 0, Qt::AlignRight);
    if (trailing.isEmpty()) {
        grid->addWidget(box, row, 1, Qt::AlignLeft);
    } else {
        auto* line = new QHBoxLayout;
        line->addWidget(box);
        line->addWidget(new QLabel(trailing, form));
        line->addStretch();
        grid->addLayout(line, row, 1);
    }
    return box;
}

// The filter acts only on later focus changes, so the unfocused colour is set here first. The box
// owns its filter.
void installFocusHighlight(QLineEdit* box) {
    QPalette p = box->palette();
    p.setColor(QPalette::Base, box->palette().color(QPalette::Window));
    box->setPalette(p);
    box->installEventFilter(new FocusHighlight(box));
}

void addFormButtons(ZavDialog* form, QVBoxLayout* layout, std::function<void()> save) {
    const ButtonBar bar =
        newButtonBar(form, {QStringLiteral("&Sair(Esc)"), QStringLiteral("&Salvar")});
    for (QPushButton* b : bar.buttons) {
        // A click on a button leaves the focus in the box, so editingFinished does not fire; a
        // save must do any such formatting itself.
        b->setFocusPolicy(Qt::NoFocus);
        // Height for two text lines, which showFormButtonCaptions() needs later.
        b->setMinimumHeight(2 * b->fontMetrics().height() + 10);
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("&Salvar(F10)")) + 16);
    }
    layout->addWidget(bar.widget);
    QObject::connect(bar.buttons.at(0), &QPushButton::clicked, form, &QDialog::reject);
    QObject::connect(bar.buttons.at(1), &QPushButton::clicked, form, std::move(save));
}

void showFormButtonCaptions(ZavDialog* form) {
    form->setButtonCaption(0, twoLineCaption(QStringLiteral("Sai&r"), QStringLiteral("< Esc >")));
    form->setButtonCaption(1,
                           twoLineCaption(QStringLiteral("&Salvar"), QStringLiteral("< F10 >")));
}

// Yes returns to the box with its text selected; no rejects the form and drops what was typed.
// Nothing is returned, so callers must stop by themselves.
void askToCorrect(ZavDialog* form, const QString& text, QLineEdit* box) {
    if (dialogs().ask(text + QStringLiteral("\r\nDeseja Corrigir ? "), kMessageTitle, false,
                      Icon::Critical)) {
        box->setFocus();
        box->selectAll();
    } else {
        form->reject();
    }
}

void FormWaitCursor::start() {
    // Override cursors stack in Qt, so m_shown keeps this object to one. Without a QApplication
    // there is no cursor to set.
    if (m_shown || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_shown = true;
}

void FormWaitCursor::stop() {
    // Forms call stop() on activation even when start() was not called; this keeps them from
    // removing a cursor set elsewhere.
    if (!m_shown) return;
    QApplication::restoreOverrideCursor();
    m_shown = false;
}

}  // namespace zav::ui
