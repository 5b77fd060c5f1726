#pragma once

#include <QList>
#include <QString>

#include "widgets/KeyHelp.h"
#include "widgets/ZavDialog.h"

class QLabel;

namespace zav {
struct RunContext;
}

namespace zav::ui {

// "AJUDA" (F1 in any window, "Ajuda" in the menu): the keys of the window in front, the
// program's version, the data folder in use and its bank, and where the manual is.
class Ajuda : public ZavDialog {
    Q_OBJECT
public:
    // front: the caption of the window the keys are of; keys: its keys (windowKeyHelp, or the
    // main window's own).
    Ajuda(const QString& front, const QList<KeyHelp>& keys, const RunContext& context, QWidget* parent);

    QString text() const;

    // The whole text, as the window shows it.
    static QString helpText(const QString& front, const QList<KeyHelp>& keys, const RunContext& context);

private:
    QLabel* m_text;
};

}  // namespace zav::ui
