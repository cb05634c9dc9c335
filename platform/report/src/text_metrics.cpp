#include "text_metrics.h"

namespace report {
namespace {
constexpr int kReferenceDpi = 1200;
}

// The family is deep-copied: a QFont may end up in Qt's process-wide font cache, which must not
// point at string literals of a plug-in that can be unloaded.
QFont toQFont(const FontSpec& spec) {
    QFont font(QString(spec.family.constData(), spec.family.size()));
    font.setPointSizeF(spec.pointSize > 0 ? spec.pointSize : 1.0);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

TextMetrics::TextMetrics() : device_(1, 1, QImage::Format_ARGB32), pxPerMm_(kReferenceDpi / 25.4) {
    const int dotsPerMeter = qRound(kReferenceDpi / 0.0254);
    device_.setDotsPerMeterX(dotsPerMeter);
    device_.setDotsPerMeterY(dotsPerMeter);
}

TextMetrics::Entry& TextMetrics::entry(const FontSpec& font) {
    if (last_ && sameFont(lastSpec_, font)) return *last_;
    for (auto& [spec, e] : entries_) {
        if (sameFont(spec, font)) {
            last_ = e.get();
            lastSpec_ = font;
            return *e;
        }
    }
    auto e = std::make_unique<Entry>();
    e->latin1Widths.fill(-1);
    e->font = toQFont(font);
    e->metrics = std::make_unique<QFontMetricsF>(e->font, &device_);
    last_ = e.get();
    lastSpec_ = font;
    entries_.emplace_back(font, std::move(e));
    return *last_;
}

double TextMetrics::charWidth(Entry& e, QChar c) {
    if (c.unicode() < e.latin1Widths.size()) {
        double& w = e.latin1Widths[c.unicode()];
        if (w < 0) w = e.metrics->horizontalAdvance(c) / pxPerMm_;
        return w;
    }
    auto it = e.otherWidths.find(c.unicode());
    if (it != e.otherWidths.end()) return it->second;
    const double w = e.metrics->horizontalAdvance(c) / pxPerMm_;
    e.otherWidths.emplace(c.unicode(), w);
    return w;
}

double TextMetrics::width(const FontSpec& font, const QString& text) {
    Entry& e = entry(font);
    double w = 0;
    for (QChar c : text) {
        const double known = c.unicode() < e.latin1Widths.size() ? e.latin1Widths[c.unicode()] : -1;
        w += known >= 0 ? known : charWidth(e, c);
    }
    return w;
}

double TextMetrics::lineHeight(const FontSpec& font) {
    return entry(font).metrics->height() / pxPerMm_;
}

QString TextMetrics::clip(const FontSpec& font, const QString& text, double widthMm) {
    Entry& e = entry(font);
    double w = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        w += charWidth(e, text[i]);
        if (w > widthMm + 1e-6) return text.left(i);
    }
    return text;
}

QStringList TextMetrics::wrap(const FontSpec& font, const QString& text, double widthMm) {
    Entry& e = entry(font);
    QStringList lines;
    const QString normalized = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& paragraph : normalized.split(u'\n')) {
        QString line;
        double lineWidth = 0;
        // Appends character by character, breaking where a line would overflow (a word longer
        // than the width).
        const auto appendBreakingAnywhere = [&](const QString& chars) {
            for (QChar c : chars) {
                const double cw = charWidth(e, c);
                if (lineWidth + cw > widthMm + 1e-6 && !line.isEmpty()) {
                    lines << line;
                    line.clear();
                    lineWidth = 0;
                }
                line += c;
                lineWidth += cw;
            }
        };
        qsizetype i = 0;
        const qsizetype n = paragraph.size();
        while (i < n) {
            // next word with its leading spaces
            qsizetype j = i;
            while (j < n && paragraph[j].isSpace()) ++j;
            while (j < n && !paragraph[j].isSpace()) ++j;
            const QString word = paragraph.mid(i, j - i);
            const double wordWidth = width(font, word);
            if (lineWidth + wordWidth <= widthMm + 1e-6) {
                line += word;
                lineWidth += wordWidth;
            } else if (!line.isEmpty()) {
                lines << line;
                line.clear();
                lineWidth = 0;
                // the word starts the next line without its leading spaces
                appendBreakingAnywhere(word.trimmed());
            } else {
                appendBreakingAnywhere(word);
            }
            i = j;
        }
        lines << line;
    }
    return lines;
}

}  // namespace report
