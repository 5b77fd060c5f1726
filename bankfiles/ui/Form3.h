#pragma once

#include <QList>

#include <memory>

#include "bankfiles/FileChooser.h"
#include "bankfiles/LineTable.h"
#include "bankfiles/RecordFile.h"
#include "bankfiles/RecordView.h"
#include "bankfiles/RemittanceCheck.h"
#include "widgets/ZavDialog.h"

class QLabel;
class QListWidget;
class QLineEdit;
class QTabWidget;
class QTimer;

namespace zav::ui {

// Form3, "Consulta Arquivo": shows the file its opener names one record at a time, each record's
// fields in the tab of its record type (only that tab visible); a line of another type leaves the
// screen as it was. The request's mode is the chooser's: 1 a remittance of the company folder, 2 a
// processed return of Ret_Proc. The tabs are the folder's bank's.
//
// The record shown is read from the file itself, one line at a time, so that the window is usable
// at once on a file of a million records and ">|" costs one line. Meanwhile the file's lines go
// into ZAV_Linha in one transaction, a slice at a time between the user's clicks, and the second
// label line says whether the file is well formed once the last line is read. A remittance is
// also checked against the folder's bank as its validator would, and every fault is listed under
// that line. Closing the window first stores the lines still to go.
class Form3 : public ZavDialog {
    Q_OBJECT
public:
    explicit Form3(bankfiles::RecordViewRequest request, QWidget* parent = nullptr);
    ~Form3() override;

    // Command1(0) to (3).
    void first();
    void previous();
    void next();
    void last();

    // The path the label shows (the file read).
    QString filePath() const { return m_path; }
    // The table load has ended (committed or failed).
    bool loaded() const { return m_load && m_load->done(); }

public slots:
    void done(int result) override;

protected:
    void activate() override;
    void showEvent(QShowEvent* event) override;

private:
    void showCurrent();
    // "05 - Insuficiência de fundos": an F's return code by the folder's bank's table.
    QString codeDescription(const QString& code) const;
    void clearBoxes();
    void loadSlice();
    void loadEnded();
    void showBankCheck();
    void addTabs();
    // Moves the record cursor; true when it moved. Keeps the record's number (m_index).
    void move(bool moved, qint64 index, bool fromEnd);
    void showPosition();
    // The file's lines once the load has counted them all; -1 until then.
    qint64 countedLines() const;

    QLabel* m_fileLabel;   // lbl_arquivo
    QLabel* m_checkLabel;  // lbl_formato
    // A remittance only: its check against the folder's bank, every fault listed.
    QLabel* m_bankLabel;        // lbl_banco
    QListWidget* m_faultList;   // lst_erros
    std::unique_ptr<bankfiles::RemittanceCheck> m_bankCheck;
    const QList<bankfiles::ViewerTab>* m_viewerTabs = nullptr;
    QTabWidget* m_tabs;    // SSTab1
    QLabel* m_positionLabel;  // lbl_registro: "Registro 12 de 39"
    // The record's number: counted from the first (1 the first) or, after ">|", back from the
    // last (0 the last) until the file's lines are counted.
    qint64 m_index = 0;
    bool m_fromEnd = false;
    QList<QList<QLineEdit*>> m_boxes;  // per tab, box index - 1
    QTimer* m_loadTimer;
    bankfiles::RecordFile m_records;
    std::unique_ptr<bankfiles::LineTableLoad> m_load;
    bankfiles::RecordViewRequest m_request;
    QString m_path;
    bool m_activated = false;
};

}  // namespace zav::ui
