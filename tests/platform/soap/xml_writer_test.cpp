// The XML writer's output read back with an XML parser: namespaces declared, numbers that read
// back as the same value, text XML cannot carry refused.
#include "soap/xml_writer.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>

#include "fixture_types.h"

using namespace soap;

namespace {

// All members are optional, so a test's output holds just the members it has set. The types here
// are ones that the Ship contract lacks.
const MemberInfo kReadingMembers[] = {
    {"Note", &xs::String, Optional | Nillable},
    {"Value", &xs::Double, Optional},
    {"Ratio", &xs::Float, Optional},
    {"Doc", &xs::XmlDocumentType, Optional},
};
const TypeInfo kReading{TypeKind::Class, "Reading",       "Reading", "urn:test",
                        nullptr,         kReadingMembers, 4};

// Text content of each child element of the root, by name, after a full parse; parse errors
// fail the test.
std::map<QString, QString> parse(const std::string& xml) {
    // Depth counts open elements: the root makes it 1 and a child makes it 2. readElementText then
    // consumes everything up to the child's end tag, so the main loop never sees that tag and the
    // count is lowered by hand. For a root with one child, depth goes 1, 2, 1, 0.
    QXmlStreamReader in(QByteArray::fromStdString(xml));
    std::map<QString, QString> children;
    int depth = 0;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement() && ++depth == 2) {
            const QString name = in.name().toString();
            // Text of nested elements is joined into one string, which the embedded document test
            // depends on. A repeated child name would overwrite the earlier entry.
            children[name] = in.readElementText(QXmlStreamReader::IncludeChildElements);
            --depth;
        } else if (in.isEndElement()) {
            --depth;
        }
    }
    // The loop also ends on a parse error, so the error is checked after it. EXPECT is needed here
    // because ASSERT macros return without a value and cannot be used in a function that returns a
    // map.
    EXPECT_FALSE(in.hasError()) << in.errorString().toStdString() << "\n" << xml;
    return children;
}

}  // namespace

TEST(SoapXmlWriter, NilMembersCarryADeclaredXsiPrefix) {
    Remotable ship(soap_test::kShip);
    ship.setObject("Home", nullptr);
    const std::string xml = writeElement(ship, "Ship");
    QXmlStreamReader in(QByteArray::fromStdString(xml));
    bool sawNil = false;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement() && in.name() == QLatin1String("Home")) {
            // The attribute is looked up by namespace URI, so the test does not depend on which
            // prefix the writer chose.
            EXPECT_EQ(in.attributes().value("http://www.w3.org/2001/XMLSchema-instance", "nil"),
                      QLatin1String("true"));
            sawNil = true;
        }
    }
    // The parser reports an undeclared prefix as an error.
    EXPECT_FALSE(in.hasError()) << in.errorString().toStdString() << "\n" << xml;
    // Without this flag the test would pass even if no Home element had been written.
    EXPECT_TRUE(sawNil) << xml;
}

TEST(SoapXmlWriter, DoublesAreTheShortestTextThatReadsBackTheSameValue) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.1, "0.1"},  // %.17g wrote 0.10000000000000001
        {1.0, "1"},
        {-2.5, "-2.5"},
        {1e21, "1e+21"},
        {5e-324, "5e-324"},  // smallest subnormal
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::nan(""), "NaN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Remotable r(kReading);
        r.setFloat("Value", c.value);
        // The map is a temporary, so the text is copied out before the map is destroyed. A missing
        // element would come back as an empty string and fail the comparison below.
        const QString text = parse(writeElement(r, "Reading"))["Value"];
        EXPECT_EQ(text.toStdString(), c.text);
        // NaN is unequal even to itself, so the special values are compared as text alone.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(text.toDouble(), c.value);
        }
    }
    // An xs:float member is written at float precision: 0.1f, not 0.10000000149011612.
    Remotable r(kReading);
    r.setFloat("Ratio", 0.1f);
    EXPECT_EQ(parse(writeElement(r, "Reading"))["Ratio"], "0.1");
}

TEST(SoapXmlWriter, TextReadsBackUnchanged) {
    // Parsers turn a literal CR LF into a single LF, so that sample survives only if the CR is
    // written as a character reference. "]]>" may not stand literally in element text, and the
    // emoji takes four UTF-8 bytes.
    const std::string texts[] = {"a & b < c > d \"e\" 'f'",
                                 "Poupança ção",
                                 "tab\tline\nend",
                                 "cr\r\nlf",
                                 "emoji \xF0\x9F\x90\x82",
                                 "]]>",
                                 ""};
    for (const auto& t : texts) {
        Remotable r(kReading);
        r.setText("Note", t);
        EXPECT_EQ(parse(writeElement(r, "Reading"))["Note"].toStdString(), t);
    }
}

TEST(SoapXmlWriter, TextXmlCannotCarryIsRefusedNotAltered) {
    // The first sample passes its length because a constructor from a plain literal would stop at
    // the NUL: n, u, l, NUL and x make 5 bytes.
    const std::string refused[] = {
        std::string("nul\0x", 5),  // U+0000
        "bell\x07",                // C0 control other than tab, LF, CR
        "esc\x1b[0m",
        "\xEF\xBF\xBE",  // U+FFFE
        "\xEF\xBF\xBF",  // U+FFFF
        "\xC3",          // cut UTF-8 sequence
        "\xED\xA0\x80",  // an encoded surrogate
    };
    for (const auto& t : refused) {
        Remotable r(kReading);
        // Outside the EXPECT_THROW on purpose: setting the text is accepted, and the refusal comes
        // when it is written.
        r.setText("Note", t);
        EXPECT_THROW(writeElement(r, "Reading"), std::invalid_argument);
    }
    // The message names the member, never the value.
    Remotable r(kReading);
    r.setText("Note", "secret\x01");
    // A try block is used because the message itself has to be inspected. ADD_FAILURE records the
    // failure without throwing, so it cannot land in the handler below.
    try {
        writeElement(r, "Reading");
        ADD_FAILURE() << "not refused";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("Reading.Note"), std::string::npos);
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
    }
}

TEST(SoapXmlWriter, EmbeddedDocumentsAreCopiedWhenWellFormedAndRefusedOtherwise) {
    Remotable r(kReading);
    r.setXml("Doc", "<?xml version=\"1.0\"?><a x=\"1\"><b>t &amp; u</b><c/></a>");
    const std::string xml = writeElement(r, "Reading");
    // The result joins the text of the nested b element with the empty c element, and the parser
    // has turned the entity back into an ampersand.
    EXPECT_EQ(parse(xml)["Doc"], "t & u");
    // The XML declaration is dropped, since it is allowed only at the very start of a document.
    // The rest is copied as it was, with the entity still escaped and the empty element still in
    // its short form.
    EXPECT_NE(xml.find("<Doc><a x=\"1\"><b>t &amp; u</b><c/></a></Doc>"), std::string::npos) << xml;
    // In turn: a wrong end tag, a missing end tag, no root element, and two root elements.
    for (const char* broken : {"<a><b></a>", "<a>", "text only", "<a/><b/>"}) {
        SCOPED_TRACE(broken);
        // The same object is reused, as a later setXml replaces the earlier document. Like text, a
        // document is accepted here and checked when written.
        r.setXml("Doc", broken);
        EXPECT_THROW(writeElement(r, "Reading"), std::invalid_argument);
    }
}
