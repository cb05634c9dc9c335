// Ex_F_Rel_Frete_Compra and ExibeFormulario: modal byte, clock check, modeless windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include "data/query_helpers.h"
#include "host/ExibeFormulario.h"
#include "host/exports.h"
#include "plugin_fixture.h"
#include "reports/freight_purchase/U_Rel_Frete_Compra.h"

namespace {

const QString kClockWarning = "Data/hora do servidor é muito diferente do computador local.";

class HostReportEntry : public plugin_test::LoadedLibrary {
protected:
    HostReportEntry() : savedClocks_(host::clocks()) { DBSync(0, server.hostHandle(), 0); }
    ~HostReportEntry() override { host::clocks() = savedClocks_; }

    // The server's clock set `offsetSecs` ahead of this computer's (a server setting); both
    // clocks are the real ones, the server's read through DataHoraServidor and counted.
    void serverClockAt(qint64 offsetSecs) {
        server.setClockOffset(offsetSecs);
        host::clocks().server = [this] {
            ++serverReads;
            return DataHoraServidor();
        };
        host::clocks().local = [] { return QDateTime::currentDateTime(); };
    }

    QList<TF_Rel_Frete_Compra*> openReportWindows() const {
        QList<TF_Rel_Frete_Compra*> windows;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* report = qobject_cast<TF_Rel_Frete_Compra*>(widget);
                report && report->isVisible())
                windows << report;
        return windows;
    }

    int serverReads = 0;

private:
    host::Clocks savedClocks_;
};

// Server clock offsets either side of the 3-hour tolerance. SYSDATE has whole seconds and the
// two clocks are read a moment apart, so the cases keep 5 s from the limit; the exact limit is
// checked by ComparesWholeMillisecondsStrictly below.
TEST_F(HostReportEntry, ClockToleranceIsThreeHoursEitherWay) {
    const std::pair<qint64, bool> cases[] = {
        {0, true},
        {2 * 3600 + 59 * 60, true},
        {-(2 * 3600 + 59 * 60), true},
        {3 * 3600 - 5, true},
        {-(3 * 3600 - 5), true},
        {3 * 3600 + 5, false},
        {-(3 * 3600 + 5), false},
        {-30 * 86400, false},
    };
    for (const auto& [offset, shown] : cases) {
        SCOPED_TRACE(offset);
        script.modalShowings.clear();
        script.messages.clear();
        serverClockAt(offset);
        QPointer<TF_Rel_Frete_Compra> window;
        script.onModal = [&](ui::Form& form) {
            window = qobject_cast<TF_Rel_Frete_Compra*>(&form);
            return int(ui::ModalResult::Cancel);
        };
        Ex_F_Rel_Frete_Compra(0, 1);
        EXPECT_EQ(script.modalShowings.size(), shown ? 1u : 0u);
        if (shown) {
            EXPECT_EQ(script.modalShowings[0].caption, "Relatório de Frete de Compra");
            EXPECT_TRUE(script.messages.empty());
        } else {
            ASSERT_EQ(script.messages.size(), 1u);
            EXPECT_EQ(script.messages[0].text, kClockWarning);
            EXPECT_EQ(script.messages[0].type, ui::MessageType::Warning);
            EXPECT_EQ(script.messages[0].buttons, unsigned(ui::Button::Ok));
        }
        EXPECT_TRUE(F_Rel_Frete_Compra.isNull());  // destroyed in both cases
        EXPECT_TRUE(window.isNull());
    }
}

TEST_F(HostReportEntry, AnyNonZeroModalByteIsModal) {
    serverClockAt(0);
    for (std::uint8_t modal : {1, 2, 255}) {
        Ex_F_Rel_Frete_Compra(0, modal);
        EXPECT_TRUE(openReportWindows().isEmpty());
    }
    EXPECT_EQ(serverReads, 3);
    EXPECT_EQ(script.modalShowings.size(), 3u);
}

TEST_F(HostReportEntry, ModelessWindowsStayOpenWithoutAnyClockCheck) {
    serverClockAt(5 * 3600);
    Ex_F_Rel_Frete_Compra(0, 0);
    QPointer<TF_Rel_Frete_Compra> first = F_Rel_Frete_Compra.data();
    Ex_F_Rel_Frete_Compra(0, 0);
    EXPECT_NE(F_Rel_Frete_Compra.data(), first.data());
    EXPECT_EQ(openReportWindows().size(), 2);
    EXPECT_EQ(serverReads, 0);
    EXPECT_TRUE(script.messages.empty());
    EXPECT_TRUE(script.modalShowings.empty());
    // LibExit leaves them to their owner, the application object, which goes at unload.
}

TEST_F(HostReportEntry, ClockReadFailureReachesTheHost) {
    host::clocks().server = []() -> double {
        throw db::Error("ORA-03113: end-of-file on communication channel");
    };
    EXPECT_THROW(Ex_F_Rel_Frete_Compra(0, 1), db::Error);
    EXPECT_TRUE(F_Rel_Frete_Compra.isNull());
    EXPECT_TRUE(script.modalShowings.empty());
}

TEST(HostClockTolerance, ComparesWholeMillisecondsStrictly) {
    const double server = 46000.5;
    const double threeHours = 0.125, oneSecond = 1.0 / 86400;
    EXPECT_FALSE(host::clocksTooFarApart(server, server + threeHours));
    EXPECT_FALSE(host::clocksTooFarApart(server, server - threeHours));
    EXPECT_TRUE(host::clocksTooFarApart(server, server + threeHours + oneSecond));
    EXPECT_TRUE(host::clocksTooFarApart(server, server - threeHours - oneSecond));
}

}  // namespace
