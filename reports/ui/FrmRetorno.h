#pragma once

#include <QImage>

#include "bankfiles/FileChooser.h"
#include "bankfiles/FileKind.h"
#include "reports/DebitCritique.h"
#include "widgets/ZavDialog.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace zav::ui {

// frmRetorno: the preview of a return's critique, opened by the file chooser on its request: the
// file's name (Nm_Arquivo), a debit return's number (Nr_Remessa) and Sta (1: a reprint, the file
// in the reprint folder). The kind follows the last three letters of the name, in any case:
// - "dbt": "Visualizar Retorno"; the rows of the return in the database, 11 a page, paged with
//   "<<" and ">>"; "Visualizar" opens the printable critique (reports/ui/DataReports.h) for the
//   return on show and then closes this window. A return without rows shows its message, closes
//   and says so in its result (hadRows false), so the chooser leaves the file where it is.
// - "rel", "rap": "Imprimir Retorno"; the file's pages, one at a time (the arrows page a file
//   longer than one sheet); "Imprimir" prints it through the print dialog.
// The page is shown whole, at the window's width, scrolling down.
class FrmRetorno : public ZavDialog {
    Q_OBJECT
public:
    explicit FrmRetorno(bankfiles::CritiqueRequest request, QWidget* parent = nullptr);

    // Read once the window has closed.
    const bankfiles::CritiqueResult& result() const { return m_result; }

    int Pagina_Atual() const { return m_Pagina_Atual; }
    // 0 while a debit return's rows are read only as far as its first page.
    int Total_Paginas() const { return m_Total_Paginas; }
    // The page on show.
    const QImage& previewImage() const { return m_image; }

protected:
    void activate() override;

private:
    // Draws m_Pagina_Atual on the preview; false when the critique closed the window.
    bool drawPage();
    void updateArrows();
    bool hasNextPage() const;
    void previousPage();
    void nextPage();
    void printOrView();
    void print();
    // The rap or rel file's critique, in preview or printer mode.
    bool drawFile(reports::DrawingSurface& surface, int opc);
    void view();

    bankfiles::CritiqueRequest m_request;
    bankfiles::CritiqueResult m_result;
    bankfiles::FileKind m_kind = bankfiles::FileKind::Other;
    int m_Pagina_Atual = 1;
    int m_Total_Paginas = 0;
    reports::DebitReturnRows m_rows;  // a debit return's rows: the first page at activation
    QImage m_image;
    QScrollArea* m_area;
    QLabel* m_picture;
    QPushButton* m_cmd[4];
};

}  // namespace zav::ui
