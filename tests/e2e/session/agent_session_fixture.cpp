#include "agent_session_fixture.h"

namespace zarvo::test {

using namespace std::chrono_literals;

void AgentSessionTest::SetUp()
{
    ASSERT_TRUE(stage.problem().isEmpty()) << stage.problem().toStdString();
    device = std::make_unique<AgentDevice>(stage);
    ASSERT_TRUE(device->waitUntilOnline()) << device->output().toStdString();
}

int AgentSessionTest::openController(const QString &query)
{
    const int page = stage.browser->open(stage.pageUrl(query));
    EXPECT_TRUE(stage.browser->waitFor(page, "zarvo.status !== 'connecting'", 20s));
    return page;
}

bool AgentSessionTest::screensShowing(int page, int screens, const QString &size)
{
    return stage.browser->waitFor(
        page, QStringLiteral("Object.values(zarvo.screens).filter(s => s.frames > 5 && `${s.width}x${s.height}` === '%1')"
                             ".length === %2")
                  .arg(size)
                  .arg(screens));
}

std::string AgentSessionTest::diagnostics(int page)
{
    const QString agent = device->output();
    return "page: " + stage.browser->eval(page, "return `${zarvo.status} ${zarvo.iceState}\n` + "
                                                "JSON.stringify(zarvo.screens) + '\\n' + "
                                                "JSON.stringify(await zarvo.stats()) + '\\n' + "
                                                "document.getElementById('log').textContent;")
                          .dump() +
           "\nagent:\n" + agent.right(40000).toStdString();
}

}  // namespace zarvo::test
