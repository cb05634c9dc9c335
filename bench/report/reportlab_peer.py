"""Peer of the report engine benchmark: the same grouped freight-like rows rendered with
ReportLab platypus (one table per carrier with repeated headings, a subtotal row, page header
and "Página N de M" footer), fonts embedded from Liberation Sans.

usage: reportlab_peer.py ROWS OUTPUT.pdf
"""
import sys

from reportlab.lib import colors
from reportlab.lib.pagesizes import A4, landscape
from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas
from reportlab.platypus import Paragraph, SimpleDocTemplate, Table, TableStyle
from reportlab.lib.styles import ParagraphStyle

ROWS_PER_CARRIER = 200
TYPES = ["Truck", "Carreta", "Bitrem"]
UFS = ["SP", "MS", "GO", "MT"]
HEADINGS = ["Data", "Placa", "Tipo", "Nota Fiscal", "Pecuarista", "Propriedade", "Município",
            "UF", "Dist.", "Neg.", "M", "F", "Transp.", "Neg.", "Valor Frete", "/ Cab.", "/ KM"]
WIDTHS_MM = [13, 12, 10, 15, 30, 28, 24, 6, 9, 9, 8, 8, 10, 10, 18, 13, 13]


def f2(v):
    s = "{:,.2f}".format(abs(v)).replace(",", "X").replace(".", ",").replace("X", ".")
    return ("-" + s) if v < 0 else s


def f0(v):
    s = "{:,.0f}".format(abs(v)).replace(",", ".")
    return ("-" + s) if v < 0 else s


def row(i):
    km = 50 + i % 300
    m = (i * 7) % 40
    f = (i * 3) % 20
    total = m + f
    value = 1000 + (i % 997) * 1.5
    per_head = round(value / total, 2) if total else 0.0
    return [
        "%02d/01/2024" % (1 + i % 28), "ABC%04d" % (i % 10000), TYPES[i % 3], str(100000 + i),
        "Pecuarista %05d" % (i % 5000), "Fazenda %04d" % (i % 3000), "Cidade %03d" % (i % 400),
        UFS[i % 4], str(km), str(km + 5), f0(m) if m else "", f0(f) if f else "", f0(total),
        f0(total), f2(value), f2(per_head), f2(value / km),
    ], value, total


class NumberedCanvas(canvas.Canvas):
    """The usual ReportLab recipe for "page N of M": pages are kept until the count is known."""

    def __init__(self, *args, **kwargs):
        canvas.Canvas.__init__(self, *args, **kwargs)
        self._saved_page_states = []

    def showPage(self):
        self._saved_page_states.append(dict(self.__dict__))
        self._startPage()

    def save(self):
        count = len(self._saved_page_states)
        for state in self._saved_page_states:
            self.__dict__.update(state)
            self.setFont("Arial", 8)
            self.drawRightString(landscape(A4)[0] - 6.35 * mm, 5 * mm,
                                 "Página %d de %d" % (self._pageNumber, count))
            canvas.Canvas.showPage(self)
        canvas.Canvas.save(self)


def header_footer(c, doc):
    w, h = landscape(A4)
    c.saveState()
    c.setFont("Arial-Bold", 14)
    c.drawRightString(w - 6.35 * mm, h - 14 * mm, "Fretes sobre Compras")
    c.line(7.62 * mm, h - 18 * mm, w - 6.35 * mm, h - 18 * mm)
    c.setFont("Arial-Italic", 8)
    c.drawString(7.62 * mm, h - 23 * mm, "Empresa: EMPRESA DEMONSTRAÇÃO")
    c.line(7.62 * mm, 8.9 * mm, w - 6.35 * mm, 8.9 * mm)
    c.setFont("Arial", 8)
    c.drawString(7.62 * mm, 5 * mm, "KESTRAVA Software")
    c.restoreState()


def main():
    rows = int(sys.argv[1])
    out = sys.argv[2]
    pdfmetrics.registerFont(TTFont("Arial", "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"))
    pdfmetrics.registerFont(TTFont("Arial-Bold", "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"))
    pdfmetrics.registerFont(TTFont("Arial-Italic", "/usr/share/fonts/truetype/liberation/LiberationSans-Italic.ttf"))
    doc = SimpleDocTemplate(out, pagesize=landscape(A4), leftMargin=7.62 * mm,
                            rightMargin=6.35 * mm, topMargin=30 * mm, bottomMargin=14 * mm)
    group_style = ParagraphStyle("group", fontName="Arial-Bold", fontSize=8, leading=10)
    style = TableStyle([
        ("FONT", (0, 0), (-1, 0), "Arial-Bold", 7),
        ("FONT", (0, 1), (-1, -1), "Arial", 6),
        ("FONT", (0, -1), (-1, -1), "Arial-Bold", 7),
        ("ALIGN", (8, 0), (-1, -1), "RIGHT"),
        ("BACKGROUND", (14, 0), (14, -2), colors.Color(1, 1, 0.5)),
        ("LINEABOVE", (0, 0), (-1, 0), 0.5, colors.black),
        ("LINEBELOW", (0, 0), (-1, 0), 0.5, colors.black),
        ("LINEABOVE", (0, -1), (-1, -1), 0.5, colors.black),
        ("TOPPADDING", (0, 0), (-1, -1), 0.5),
        ("BOTTOMPADDING", (0, 0), (-1, -1), 0.5),
    ])
    story = []
    for start in range(0, rows, ROWS_PER_CARRIER):
        carrier = start // ROWS_PER_CARRIER
        story.append(Paragraph("Transportadora: Transportadora %03d    Telefone: (11) 5555-%04d"
                               % (carrier, carrier), group_style))
        data = [HEADINGS]
        freight = heads = 0
        count = 0
        for i in range(start, min(rows, start + ROWS_PER_CARRIER)):
            cells, value, total = row(i)
            data.append(cells)
            freight += value
            heads += total
            count += 1
        per_head = round(freight / heads, 2) if heads else 0.0
        data.append(["Sub-total:", "", "", "", "Viagens: " + f0(count), "", "", "", "", "", "", "",
                     "", f0(heads), f2(freight), f2(per_head), ""])
        table = Table(data, colWidths=[w * mm for w in WIDTHS_MM], repeatRows=1)
        table.setStyle(style)
        story.append(table)
    doc.build(story, onFirstPage=header_footer, onLaterPages=header_footer,
              canvasmaker=NumberedCanvas)


if __name__ == "__main__":
    main()
