#!/usr/bin/python3
# The clients list drawn by a plain reportlab program, the yardstick of report.pdf.vs_reportlab:
# the same A4 pages as the program's report (the same bands, heights and places in twips), the
# same text on each page, the same fonts embedded, the content compressed as the program's is.
#
#   reportlab_clients.py ROWS LOGO DATE OUT
#
# ROWS: one client a line, "name<TAB>account", in the report's order; LOGO: the header's picture;
# DATE: the issue date as printed (dd/mm/yyyy); OUT: the PDF to write. Prints the page count.
import sys

from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

FONTS = "/usr/share/fonts/truetype/liberation/"
pdfmetrics.registerFont(TTFont("Arial", FONTS + "LiberationSans-Regular.ttf"))
pdfmetrics.registerFont(TTFont("Arial-Bold", FONTS + "LiberationSans-Bold.ttf"))

# Twips (1/1440 inch); 20 to the point.
PAPER_W, PAPER_H = 11906, 16838
LEFT, TOP, BOTTOM = 1440, 770, 770
REPORT_HEADER, PAGE_HEADER, DETAIL, PAGE_FOOTER, REPORT_FOOTER = 1170, 384, 315, 6, 225
BODY_END = PAPER_H - BOTTOM - PAGE_FOOTER

TEXT = ("Arial", 8.25)
HEAD = ("Arial-Bold", 9.75)
TITLE = ("Arial", 12)


def main():
    rows_path, logo, date, out = sys.argv[1:5]
    with open(rows_path, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f]

    # The pagination, as the report's: page 1 opens with the report header, every page with the
    # page header; a band that does not fit starts a new page; the report footer after the rows.
    first = (BODY_END - (TOP + REPORT_HEADER + PAGE_HEADER)) // DETAIL
    later = (BODY_END - (TOP + PAGE_HEADER)) // DETAIL
    starts = [0]
    while len(rows) - starts[-1] > (first if len(starts) == 1 else later):
        starts.append(starts[-1] + (first if len(starts) == 1 else later))
    last_rows = len(rows) - starts[-1]
    last_top = TOP + PAGE_HEADER + (REPORT_HEADER if len(starts) == 1 else 0)
    if last_top + last_rows * DETAIL + REPORT_FOOTER > BODY_END:
        starts.append(len(rows))
    pages = len(starts)

    c = canvas.Canvas(out, pagesize=(PAPER_W / 20, PAPER_H / 20), pageCompression=1,
                      initialFontName="Arial", initialFontSize=8.25)
    c.setTitle("Clientes Cadastrados")
    current = [None]

    def text(x, y, s, style):
        if current[0] != style:
            c.setFont(style[0], style[1])
            current[0] = style
        # The top of the text box at y; the baseline an ascent below it.
        c.drawString((LEFT + x) / 20, (PAPER_H - y) / 20 - style[1] * 0.905, s)

    def hline(x, y, length):
        c.line((LEFT + x) / 20, (PAPER_H - y) / 20, (LEFT + x + length) / 20, (PAPER_H - y) / 20)

    c.setLineWidth(0.5)
    for index, start in enumerate(starts):
        y = TOP
        if index == 0:
            c.drawImage(logo, (LEFT + 184) / 20, (PAPER_H - y - 113 - 907) / 20, 2551 / 20, 907 / 20)
            c.setFont(*TITLE)
            c.drawCentredString((LEFT + 2835 + 2550) / 20, (PAPER_H - y - 794) / 20 - TITLE[1] * 0.905,
                                "CLIENTES CADASTRADOS")
            current[0] = TITLE
            text(7157, y + 184, "Emissão:", TEXT)
            text(7866, y + 184, date, TEXT)
            text(7157, y + 396, "Página:", TEXT)
            text(7866, y + 396, "1", TEXT)
            text(8220, y + 396, "de", TEXT)
            c.drawRightString((LEFT + 8575 + 285) / 20, (PAPER_H - y - 396) / 20 - TEXT[1] * 0.905, str(pages))
            hline(0, y + 1134, 8957)
            y += REPORT_HEADER
        text(0, y, "Nome", HEAD)
        text(4535, y, "Conta Corrente", HEAD)
        hline(0, y + 340, 8957)
        y += PAGE_HEADER
        end = starts[index + 1] if index + 1 < pages else len(rows)
        for name, account in rows[start:end]:
            text(0, y, name, TEXT)
            text(4535, y, account, TEXT)
            hline(6236, y + 227, 2721)
            y += DETAIL
        c.showPage()
        current[0] = None
    c.save()
    print(pages)


if __name__ == "__main__":
    main()
