#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")
Q_MOC_INCLUDE("Reports/ReportsViewModel.h")

namespace Quorvel {

class AppModel;
class ReportsViewModel;

// Makes the reports screen's model for the view: the app model's tracker,
// facade, kept reports state, notices and the desktop's save panel
// (`ReportsViewModel::forApp`), once the view sets `app`.
class ReportsScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* app READ app WRITE setApp NOTIFY viewModelChanged)
    Q_PROPERTY(Quorvel::ReportsViewModel* viewModel READ viewModel NOTIFY viewModelChanged)

public:
    explicit ReportsScreen(QObject* parent = nullptr);
    ~ReportsScreen() override;

    AppModel* app() const { return m_app; }
    void setApp(AppModel* app);
    ReportsViewModel* viewModel() const { return m_model.get(); }

signals:
    void viewModelChanged();

private:
    QPointer<AppModel> m_app;
    std::unique_ptr<ReportsViewModel> m_model;
};

} // namespace Quorvel
