// Peer of the report engine benchmark: the same grouped freight-like rows written with libharu
// as a program without a layout engine would: fixed row steps, text placed column by column,
// Liberation Sans embedded in WinAnsiEncoding, every stream compressed, "Página N de M" drawn
// on each page once the count is known.
//
// usage: libharu_peer ROWS OUTPUT.pdf
#include <hpdf.h>

#include <QByteArray>
#include <QString>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "freight_like_layout.h"

namespace {

// Everything below is in PDF points with the origin at the bottom left of the page, so moving down
// means subtracting. One millimetre is about 2.835 points.
constexpr double kPtPerMm = 72 / 25.4;
constexpr double kPageWidth = 297.127 * kPtPerMm, kPageHeight = 210.079 * kPtPerMm;
constexpr double kLeft = 7.62 * kPtPerMm, kRight = kPageWidth - 6.35 * kPtPerMm;
constexpr double kBodyTop = kPageHeight - (6.35 + 30) * kPtPerMm;  // below the page header
constexpr double kBodyBottom = (8.89 + 5) * kPtPerMm;              // above the page footer
constexpr double kRowStep = 3.5 * kPtPerMm;
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/liberation/";

struct Column {
    const char* heading;
    double width;  // mm
    bool right;
};
// The index of a column is also the field number passed to trips.value(), and detail() picks the
// number format by that index, so reordering entries affects both. The widths add up to 236 mm,
// and sixteen 1 mm gaps bring the table to 252 mm of the 283.157 mm between the margins.
constexpr Column kColumns[] = {{"Data", 13, true},
                               {"Placa", 12, false},
                               {"Tipo", 10, false},
                               {"Nota Fiscal", 15, false},
                               {"Pecuarista", 30, false},
                               {"Propriedade", 28, false},
                               {"Município", 24, false},
                               {"UF", 6, false},
                               {"Dist.", 9, true},
                               {"Neg.", 9, true},
                               {"M", 8, true},
                               {"F", 8, true},
                               {"Transp.", 10, true},
                               {"Neg.", 10, true},
                               {"Valor Frete", 18, true},
                               {"/ Cab.", 13, true},
                               {"/ KM", 13, true}};
constexpr int kFreightColumn = 14;

// "1.234,56" / "1.234": the report's Brazilian formats.
QByteArray brazilian(double value, int decimals) {
    QByteArray digits = QByteArray::number(std::fabs(value), 'f', decimals);
    QByteArray fraction;
    if (decimals > 0) {
        // With 1234.56 and two decimals the fraction becomes ",56", and the chop removes three
        // characters, the point included, leaving "1234".
        fraction = "," + digits.mid(digits.size() - decimals);
        digits.chop(decimals + 1);
    }
    // Dots go in from the right, so the positions still to visit don't shift: "1234567" gets one
    // at 4, then at 1, giving "1.234.567". Stopping before 0 keeps "234" free of a leading dot.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, '.');
    return (value < 0 ? "-" : "") + digits + fraction;
}

// Draws from the top down with a cursor, y_, the top edge of the free space on page_. Each block
// in the body calls room() first, which may open a page and move the cursor, then draws from y_
// and lowers it by its own height.
class Writer {
public:
    explicit Writer(HPDF_Doc pdf) : pdf_(pdf) {
        auto load = [pdf](const char* file) {
            const QByteArray path = QByteArray(kFontFolder) + file;
            const char* name = HPDF_LoadTTFontFromFile(pdf, path.constData(), HPDF_TRUE);
            return HPDF_GetFont(pdf, name, "WinAnsiEncoding");
        };
        regular_ = load("LiberationSans-Regular.ttf");
        bold_ = load("LiberationSans-Bold.ttf");
        italic_ = load("LiberationSans-Italic.ttf");
    }

    void run(int rows) {
        bench::SyntheticTrips trips(rows);
        trips.first();
        int carrier = -1, count = 0;
        double freight = 0, heads = 0;
        for (int i = 0; i < rows; ++i, trips.next()) {
            // Groups are cut by row position, not by comparing carrier names. Starting from -1
            // makes row 0 open the first group without a subtotal before it.
            if (i / bench::kRowsPerCarrier != carrier) {
                if (carrier >= 0) subtotal(count, heads, freight);
                carrier = i / bench::kRowsPerCarrier;
                count = 0;
                freight = heads = 0;
                room(4.5 * kPtPerMm);
                text(bold_, 8, kLeft, y_ - 8, "Transportadora:");
                text(bold_, 8, kLeft + 26 * kPtPerMm, y_ - 8,
                     trips.value(17).toString().toLatin1());
                y_ -= 4.5 * kPtPerMm;
            }
            detail(trips);
            ++count;
            freight += trips.value(14).toDouble();
            heads += trips.value(13).toDouble();
        }
        // The loop closes a group only when the next one starts, so the last is closed here. With
        // no rows carrier is still -1 and nothing is drawn.
        if (carrier >= 0) subtotal(count, heads, freight);
        const QByteArray total = QByteArray::number(pages_.size());
        for (size_t n = 0; n < pages_.size(); ++n) {
            // Pointing page_ back at an earlier page lets text() draw on it; libharu accepts
            // drawing on any page until the document is saved.
            page_ = pages_[n];
            // The escape is the single WinAnsi byte for á; it ends before the g, which is no hex
            // digit.
            const QByteArray label = "P\xe1gina " + QByteArray::number(n + 1) + " de " + total;
            text(regular_, 8, kRight - width(regular_, 8, label), 5 * kPtPerMm, label);
        }
    }

private:
    void newPage() {
        page_ = HPDF_AddPage(pdf_);
        HPDF_Page_SetWidth(page_, kPageWidth);
        HPDF_Page_SetHeight(page_, kPageHeight);
        pages_.push_back(page_);
        // A new page starts with no font selected, so its first row must set one again.
        font_ = nullptr;
        const double top = kPageHeight - 6.35 * kPtPerMm;
        text(bold_, 14, kRight - width(bold_, 14, "Fretes sobre Compras"), top - 14,
             "Fretes sobre Compras");
        line(top - 16 * kPtPerMm);
        text(italic_, 8, kLeft + 45 * kPtPerMm, top - 18 * kPtPerMm - 8,
             "Empresa: EMPRESA DEMONSTRA\xc7\xc3O");
        line(top - 24 * kPtPerMm);
        double x = kLeft;
        for (int c = 0; c < 17; ++c) {
            const double w = kColumns[c].width * kPtPerMm;
            if (c == kFreightColumn) fill(x, top - 29 * kPtPerMm, w, 4 * kPtPerMm);
            const QByteArray heading = QString::fromUtf8(kColumns[c].heading).toLatin1();
            cell(bold_, 7, x, w, top - 25.5 * kPtPerMm - 7, heading, kColumns[c].right);
            x += w + kPtPerMm;
        }
        line(top - 29.5 * kPtPerMm);
        line(kBodyBottom);
        text(regular_, 8, kLeft, 5 * kPtPerMm, "KESTRAVA Software");
        y_ = kBodyTop;
    }

    // page_ is null until the first call, which opens page one. A block that ends exactly on
    // kBodyBottom still fits.
    void room(double height) {
        if (!page_ || y_ - height < kBodyBottom) newPage();
    }

    // One text object a row, the font set once a page: the leanest stream libharu writes.
    void detail(const bench::SyntheticTrips& trips) {
        // Has to come before y_ is read, as a page break resets it to kBodyTop.
        room(kRowStep);
        const double baseline = y_ - 6;
        double x = kLeft;
        for (int c = 0; c < kFreightColumn; ++c) x += (kColumns[c].width + 1) * kPtPerMm;
        // The background goes first so that the figures lie on top of it, and outside
        // BeginText/EndText because PDF allows no path drawing inside a text object.
        fill(x, y_ - kRowStep, kColumns[kFreightColumn].width * kPtPerMm, kRowStep);
        HPDF_Page_BeginText(page_);
        if (font_ != regular_) HPDF_Page_SetFontAndSize(page_, regular_, 6);
        font_ = regular_;
        x = kLeft;
        for (int c = 0; c < 17; ++c) {
            const double w = kColumns[c].width * kPtPerMm;
            const QVariant v = trips.value(c);
            // Column 0 is a date, 1 to 7 are text, 8 to 13 whole numbers and 14 to 16 amounts with
            // two decimals. Columns 10 and 11 stay blank when zero.
            QByteArray shown;
            if (c == 0)
                shown = v.toDateTime().toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
            else if (c >= 14)
                shown = brazilian(v.toDouble(), 2);
            else if (c >= 8)
                shown = (c == 10 || c == 11) && v.toLongLong() == 0 ? QByteArray()
                                                                    : brazilian(v.toDouble(), 0);
            else
                shown = v.toString().toLatin1();
            if (!shown.isEmpty()) {
                const double left =
                    kColumns[c].right ? x + w - 0.5 * kPtPerMm - width(regular_, 6, shown) : x;
                HPDF_Page_TextOut(page_, static_cast<HPDF_REAL>(left),
                                  static_cast<HPDF_REAL>(baseline), shown.constData());
            }
            x += w + kPtPerMm;
        }
        HPDF_Page_EndText(page_);
        y_ -= kRowStep;
    }

    void subtotal(int count, double heads, double freight) {
        room(5 * kPtPerMm);
        line(y_);
        const double baseline = y_ - 8;
        text(bold_, 7, kLeft, baseline, "Sub-total:");
        text(bold_, 7, kLeft + 60 * kPtPerMm, baseline, "Viagens: " + brazilian(count, 0));
        cell(bold_, 7, kLeft + 195 * kPtPerMm, 20 * kPtPerMm, baseline, brazilian(heads, 0), true);
        cell(bold_, 7, kLeft + 206 * kPtPerMm, 20 * kPtPerMm, baseline, brazilian(freight, 2),
             true);
        // Freight per head, rounded to cents: 1000 over 3 heads is shown as "333,33". The test on
        // heads avoids a division by zero and shows "0,00" instead.
        cell(bold_, 7, kLeft + 226 * kPtPerMm, 14 * kPtPerMm, baseline,
             brazilian(heads > 0 ? std::round(freight / heads * 100) * 0.01 : 0.0, 2), true);
        y_ -= 5 * kPtPerMm;
    }

    // libharu reports widths in thousandths of the font size, so 2500 units at size 8 come to 20
    // points.
    double width(HPDF_Font font, double size, const QByteArray& s) const {
        return HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE*>(s.constData()),
                                   static_cast<HPDF_UINT>(s.size()))
                   .width *
               size / 1000;
    }
    void text(HPDF_Font font, double size, double x, double y, const QByteArray& s) {
        HPDF_Page_BeginText(page_);
        HPDF_Page_SetFontAndSize(page_, font, static_cast<HPDF_REAL>(size));
        // Remembers the font only at size 6, the one detail() relies on. After the 7, 8 and 14
        // point text drawn through here, the next row has to select its font again.
        font_ = size == 6 ? font : nullptr;
        HPDF_Page_TextOut(page_, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y),
                          s.constData());
        HPDF_Page_EndText(page_);
    }
    void cell(HPDF_Font font, double size, double x, double w, double y, const QByteArray& s,
              bool right) {
        text(font, size, right ? x + w - width(font, size, s) : x, y, s);
    }
    void line(double y) {
        HPDF_Page_SetLineWidth(page_, 0.85f);
        HPDF_Page_MoveTo(page_, static_cast<HPDF_REAL>(kLeft), static_cast<HPDF_REAL>(y));
        HPDF_Page_LineTo(page_, static_cast<HPDF_REAL>(kRight), static_cast<HPDF_REAL>(y));
        HPDF_Page_Stroke(page_);
    }
    void fill(double x, double y, double w, double h) {
        HPDF_Page_SetRGBFill(page_, 1, 1, 0.5f);
        HPDF_Page_Rectangle(page_, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y),
                            static_cast<HPDF_REAL>(w), static_cast<HPDF_REAL>(h));
        HPDF_Page_Fill(page_);
        // Text is painted with the fill colour too, so without this return to black the text that
        // follows would come out yellow.
        HPDF_Page_SetRGBFill(page_, 0, 0, 0);
    }

    HPDF_Doc pdf_;
    HPDF_Font regular_ = nullptr, bold_ = nullptr, italic_ = nullptr;
    HPDF_Page page_ = nullptr;
    HPDF_Font font_ = nullptr;  // the font at the rows' size set last on this page
    std::vector<HPDF_Page> pages_;
    double y_ = 0;
};

// libharu calls this on an error, and since it ends the process, the drawing code can go without
// status checks.
void failed(HPDF_STATUS error, HPDF_STATUS detail, void*) {
    std::fprintf(stderr, "libharu_peer: libharu error 0x%04x (%u)\n", static_cast<unsigned>(error),
                 static_cast<unsigned>(detail));
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: libharu_peer ROWS OUTPUT.pdf\n");
        return 2;
    }
    HPDF_Doc pdf = HPDF_New(failed, nullptr);
    if (!pdf) return 1;
    HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
    Writer(pdf).run(std::atoi(argv[1]));
    const bool saved = HPDF_SaveToFile(pdf, argv[2]) == HPDF_OK;
    HPDF_Free(pdf);
    return saved ? 0 : 1;
}
