#pragma once

// The app model and the desktop controller over it, made as the app makes
// them (QuorvelApp) for tests against the stand-in, without the windows:
//
//   class TimerScreenTest : public QuorvelTest::WithAppDesktop<AppModelHarness> { … };
//   model = makeModel();
//   openDesktop();          // the desktop settings and controller over `model`
//
// The model gets what QuorvelApp hands it, by name; the desktop settings
// clear the activity cache as the app's do and keep the login item in
// memory; the controller has the desktop's default services and, as in a
// test host, no background work.

#include "App/QuorvelApp.h"
#include "LoginItem.h"
#include "Services/AppModel/AppModel.h"
#include "Services/AppModel/AppModelOptions.h"
#include "Services/Desktop/Desktop.h"
#include "Services/DesktopSettings/DesktopSettings.h"

#include <QList>
#include <QUrl>

#include <memory>
#include <optional>

namespace QuorvelTest {

// What the app model is made of, by name, as QuorvelApp hands it over.
using AppModelParts = Quorvel::AppModel::Options;

inline std::unique_ptr<Quorvel::AppModel> makeAppModel(AppModelParts parts)
{
    return std::make_unique<Quorvel::AppModel>(std::move(parts));
}

// The desktop settings as the app makes them, over the test's defaults and
// a login item in memory.
inline Quorvel::DesktopSettings appSettings(std::shared_ptr<QuorvelKit::UserDefaults> defaults)
{
    return Quorvel::DesktopSettings(std::move(defaults), &Quorvel::QuorvelApp::clearActivityCache,
                                    std::make_shared<QuorvelPlatform::MemoryLoginItem>());
}

// The desktop controller as the app makes it in a test host: the desktop's
// default services over the model and the settings, nothing started.
inline std::unique_ptr<Quorvel::Desktop> appDesktop(Quorvel::AppModel& model, Quorvel::DesktopSettings& settings)
{
    return std::make_unique<Quorvel::Desktop>(model, settings, false);
}

// A harness with an app model (`defaults`, `model`) and the desktop around
// it: its settings from the start, its controller from openDesktop(), gone
// before the harness tears the model down.
template <typename Harness>
class WithAppDesktop : public Harness {
protected:
    void TearDown() override
    {
        desktop.reset();
        Harness::TearDown();
    }

    // The controller over the harness's current model.
    void openDesktop() { desktop = appDesktop(*this->model, settings); }

    Quorvel::DesktopSettings settings = appSettings(this->defaults);
    std::unique_ptr<Quorvel::Desktop> desktop;
};

} // namespace QuorvelTest
