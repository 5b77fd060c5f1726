#pragma once

#include <QList>

#include "widgets/ZavDialog.h"

class QButtonGroup;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace zav::ui {

// "TIPO DE SELEÇÃO": proposes the next lot number, the lot type and how its clients are chosen.
class TipoSelecao : public ZavDialog {
    Q_OBJECT
public:
    explicit TipoSelecao(QWidget* parent = nullptr);

protected:
    void activate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ok();
    QGroupBox* buildSelectionFrame();
    QGroupBox* buildTypeFrame();
    QHBoxLayout* buildNumberRow();
    QHBoxLayout* buildAgainRow();
    void connectControls();
    void presentAgain(qint32 lot);

    QRadioButton* m_all;
    QRadioButton* m_sameAsEarlier;
    QRadioButton* m_select;
    QRadioButton* m_again;  // the refused debits of a return, presented again
    QRadioButton* m_normal;
    QRadioButton* m_cancellation;
    QLineEdit* m_nsa;
    QLineEdit* m_return;
    QLineEdit* m_due;
    QLabel* m_progress;
    QList<QButtonGroup*> m_groups;
};

}  // namespace zav::ui
