#include "widgets/QtDialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace zav::ui {

namespace {

QMessageBox::Icon iconOf(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonSpec {
    QString caption;
    Answer answer;
    QMessageBox::ButtonRole role;
};

// Every caption carries its key, so that Alt+S / Alt+N answer a question as the windows'
// buttons answer to theirs; no two buttons of one box share a letter.
QList<ButtonSpec> buttonsOf(Buttons buttons) {
    const ButtonSpec ok{QStringLiteral("&OK"), Answer::Ok, QMessageBox::AcceptRole};
    const ButtonSpec cancel{QStringLiteral("&Cancelar"), Answer::Cancel, QMessageBox::RejectRole};
    const ButtonSpec yes{QStringLiteral("&Sim"), Answer::Yes, QMessageBox::YesRole};
    const ButtonSpec no{QStringLiteral("&Não"), Answer::No, QMessageBox::NoRole};
    const ButtonSpec retry{QStringLiteral("&Repetir"), Answer::Retry, QMessageBox::AcceptRole};
    switch (buttons) {
    case Buttons::Ok:
        return {ok};
    case Buttons::OkCancel:
        return {ok, cancel};
    case Buttons::YesNo:
        return {yes, no};
    case Buttons::YesNoCancel:
        return {yes, no, cancel};
    case Buttons::RetryCancel:
        return {retry, cancel};
    }
    return {ok};
}

// Texts keep the program's own line breaks (CR, CR LF); a label breaks lines at LF.
QString displayText(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

}  // namespace

int QtDialogs::titleWidth(const QString& title) {
    // Title bars draw in a bold face of about the application's size, next to an icon and up to
    // three buttons: a window narrower than that gets its title elided by the window manager
    // ("Compactação d... de Dados").
    QFont font = QApplication::font();
    font.setBold(true);
    constexpr int kTitleBarExtra = 120;
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarExtra;
}

Answer QtDialogs::show(const Message& message) {
    QMessageBox box(iconOf(message.icon), message.title, displayText(message.text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    const QList<ButtonSpec> specs = buttonsOf(message.buttons);
    QList<QPushButton*> pushButtons;
    for (const ButtonSpec& button : specs) pushButtons << box.addButton(button.caption, button.role);
    const int index = qBound(1, message.defaultButton, int(specs.size())) - 1;
    box.setDefaultButton(pushButtons.at(index));
    // Esc answers as the box's cancel choice: "Não" of a Yes/No question, "OK" of a message.
    if (message.buttons == Buttons::YesNo)
        box.setEscapeButton(pushButtons.at(1));
    else
        box.setEscapeButton(pushButtons.last());
    // A message box sizes itself to its text and buttons only; a row as wide as the title
    // keeps a long title whole above a short text.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleWidth(message.title), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    for (int i = 0; i < pushButtons.size(); ++i) {
        if (box.clickedButton() == pushButtons.at(i)) return specs.at(i).answer;
    }
    return specs.last().answer;
}

std::optional<QString> QtDialogs::input(const InputRequest& request) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(request.title);
    dialog.setLabelText(displayText(request.prompt));
    dialog.setTextValue(request.defaultText);
    dialog.setOkButtonText(QStringLiteral("&OK"));
    dialog.setCancelButtonText(QStringLiteral("&Cancelar"));
    // The dialog's layout fixes its size from its contents, so the width goes to the prompt.
    if (auto* label = dialog.findChild<QLabel*>()) label->setMinimumWidth(titleWidth(request.title));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

}  // namespace zav::ui
