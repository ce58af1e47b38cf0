// The whole app's accessibility tree as a screen reader reads it: the app on
// the wrapper's private Xvfb display and session bus, Qt's AT-SPI bridge on
// the accessibility bus that the session bus starts, and the tree read over
// that bus as Orca reads it (names, role names, the text interface).

#include "qml/App/QuorvelAppHarness.h"
#include "support/AppWindows.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QAccessible>
#include <QQmlProperty>
#include <QtQml/qqmlcontext.h>
#include <typeinfo>

namespace {

using namespace AppModelTesting;

// An element's address on the accessibility bus.
struct AtspiReference {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const AtspiReference& reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, AtspiReference& reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(AtspiReference)

namespace {

const QString a11yBus = QStringLiteral("org.a11y.Bus");
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
// AT-SPI's roles (atspi-constants.h): a password text, an editable text.
constexpr uint atspiPasswordTextRole = 40;
constexpr uint atspiTextRole = 61;

struct AtspiElement {
    AtspiReference at;
    QString name;
    QString roleName;
};

class QuorvelAppAtspiTest : public QuorvelTest::QuorvelAppHarness {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            if (qEnvironmentVariableIsSet("QUORVEL_REQUIRE_DESKTOP_SERVICES")) FAIL() << "no X display";
            GTEST_SKIP() << "no X display (the test wrapper starts Xvfb where it is installed)";
        }
        qDBusRegisterMetaType<AtspiReference>();
        qDBusRegisterMetaType<QList<AtspiReference>>();
        // Accessibility on, as a screen reader turns it on, before the
        // bridge first looks.
        QDBusMessage enable = QDBusMessage::createMethodCall(a11yBus, QStringLiteral("/org/a11y/bus"),
                                                             QStringLiteral("org.freedesktop.DBus.Properties"),
                                                             QStringLiteral("Set"));
        enable << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
        const QDBusMessage enabled = QDBusConnection::sessionBus().call(enable, QDBus::Block, 10000);
        if (enabled.type() == QDBusMessage::ErrorMessage) {
            if (qEnvironmentVariableIsSet("QUORVEL_REQUIRE_DESKTOP_SERVICES"))
                FAIL() << "no accessibility bus: " << enabled.errorMessage().toStdString();
            GTEST_SKIP() << "no accessibility bus (at-spi2-core): " << enabled.errorMessage().toStdString();
        }
        QuorvelAppHarness::SetUp();
    }

    // The accessibility bus, as a screen reader joins it.
    bool joinAccessibilityBus()
    {
        const QDBusMessage answer = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(a11yBus, QStringLiteral("/org/a11y/bus"), a11yBus, QStringLiteral("GetAddress")),
            QDBus::Block, 10000);
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return false;
        bus = QDBusConnection::connectToBus(answer.arguments().constFirst().toString(), QStringLiteral("screenReader"));
        return bus.isConnected();
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("screenReader"));
        QuorvelAppHarness::TearDown();
    }

    // A call to the app's bridge: it answers from this process's event
    // loop, which runs while the call waits.
    QDBusMessage call(const AtspiReference& at, const QString& interface, const QString& method,
                      const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(at.service, at.path.path(), interface, method);
        message.setArguments(arguments);
        return bus.call(message, QDBus::BlockWithGui, 10000);
    }
    QList<AtspiReference> children(const AtspiReference& at)
    {
        const QDBusMessage answer = call(at, accessibleInterface, QStringLiteral("GetChildren"));
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return {};
        return qdbus_cast<QList<AtspiReference>>(answer.arguments().constFirst());
    }
    QString name(const AtspiReference& at)
    {
        const QDBusMessage answer = call(at, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                         {accessibleInterface, QStringLiteral("Name")});
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return {};
        return qdbus_cast<QDBusVariant>(answer.arguments().constFirst()).variant().toString();
    }
    QString roleName(const AtspiReference& at)
    {
        const QDBusMessage answer = call(at, accessibleInterface, QStringLiteral("GetRoleName"));
        return answer.arguments().isEmpty() ? QString() : answer.arguments().constFirst().toString();
    }
    uint role(const AtspiReference& at)
    {
        const QDBusMessage answer = call(at, accessibleInterface, QStringLiteral("GetRole"));
        return answer.arguments().isEmpty() ? 0 : answer.arguments().constFirst().toUInt();
    }
    // Every element of every application the registry lists.
    std::vector<AtspiElement> tree()
    {
        std::vector<AtspiElement> found;
        const AtspiReference registry{QStringLiteral("org.a11y.atspi.Registry"),
                                      QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
        std::function<void(const AtspiReference&, int)> walk = [&](const AtspiReference& at, int depth) {
            if (depth > 60 || found.size() > 3000) return;
            found.push_back({at, name(at), roleName(at)});
            for (const AtspiReference& child : children(at)) walk(child, depth + 1);
        };
        for (const AtspiReference& application : children(registry)) walk(application, 0);
        return found;
    }
    static const AtspiElement* named(const std::vector<AtspiElement>& elements, const QString& name,
                                     const QString& roleName = {})
    {
        for (const AtspiElement& element : elements)
            if (element.name == name && (roleName.isEmpty() || element.roleName == roleName)) return &element;
        return nullptr;
    }

    static std::string roles(const std::vector<AtspiElement>& elements)
    {
        std::string text;
        for (const AtspiElement& element : elements)
            text += (element.name + QStringLiteral(": ") + element.roleName + QLatin1Char('\n')).toStdString();
        return text;
    }

    QDBusConnection bus{QString()};
};

} // namespace

// The sign-in window over the bridge: the email field named by its label, the
// logo one image, and what was typed into the password field unreadable.
TEST_F(QuorvelAppAtspiTest, TheSignInFormReadsOverTheAccessibilityBus)
{
    makeApp(QProcessEnvironment());
    QQuickWindow* window = app->mainWindow();
    ASSERT_TRUE(runUntil([&] { return QuorvelTest::findIn<QQuickItem>(window, QStringLiteral("AuthView")) != nullptr; }, 30000));
    ASSERT_TRUE(joinAccessibilityBus());

    std::vector<AtspiElement> elements;
    ASSERT_TRUE(runUntil([&] {
        elements = tree();
        return named(elements, QStringLiteral("Email"), QStringLiteral("text")) != nullptr
               && named(elements, QStringLiteral("Password"), QStringLiteral("text")) != nullptr;
    }, 30000)) << roles(elements);

    // The fields are named by their labels; the logo is one image.
    EXPECT_NE(named(elements, QStringLiteral("Email"), QStringLiteral("text")), nullptr) << roles(elements);
    EXPECT_NE(named(elements, QStringLiteral("Quorvel"), QStringLiteral("graphic")), nullptr) << roles(elements);
    // The form as it stands once the tree is read (the sign-in view is made
    // again as the app's start settles): a secret typed into its password.
    auto* form = QuorvelTest::findIn<QQuickItem>(window, QStringLiteral("SignInForm"));
    ASSERT_NE(form, nullptr);
    auto* password = qobject_cast<QQuickItem*>(QuorvelTest::findInItems(form, QStringLiteral("password")));
    ASSERT_NE(password, nullptr);
    password->setProperty("text", QStringLiteral("hunter2secret"));
    // The password field: named by its label, read as a password field.
    // (Qt's bridge gives the role's name of an editable text as "text";
    // the role itself is the password text's.)
    const AtspiElement* secret = named(elements, QStringLiteral("Password"), QStringLiteral("text"));
    ASSERT_NE(secret, nullptr) << roles(elements);
    EXPECT_EQ(role(secret->at), atspiPasswordTextRole);
    EXPECT_EQ(role(named(elements, QStringLiteral("Email"), QStringLiteral("text"))->at), atspiTextRole);
    const QDBusMessage text = call(secret->at, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), {0, -1});
    ASSERT_EQ(text.type(), QDBusMessage::ReplyMessage) << text.errorMessage().toStdString();
    ASSERT_FALSE(text.arguments().isEmpty());
    // Only the bullets the field shows, one for each character typed.
    const QString read = text.arguments().constFirst().toString();
    EXPECT_FALSE(read.contains(QStringLiteral("hunter")));
    EXPECT_EQ(read.size(), QStringLiteral("hunter2secret").size());
    for (const AtspiElement& element : tree()) EXPECT_FALSE(element.name.contains(QStringLiteral("hunter")));
}
