#pragma once
// The About dialog: an introduction to the anthology, a banner and a page of
// the maker's site.

#include "base/web_endpoints.h"
#include "base/web_module.h"

#include <QDialog>
#include <QUrl>

#include <memory>

namespace Ui {
class TForm3;
}

class TForm3 : public QDialog
{
    Q_OBJECT
public:
    // Starts loading `statsPage` into the page view right away; showing the
    // dialog later does not load it again. Without a web module the page's
    // place shows the offline placeholder.
    explicit TForm3(QWidget *parent = nullptr, const QUrl &statsPage = QUrl(web::aboutStatsUrl()),
                    web::WebModule *webModule = web::webModule());
    ~TForm3() override;

    static QString introduction();

    void Button1Click();
    void Label3Click();
    void Image1Click();
    // Whether an event the application is about to deliver must be dropped:
    // right clicks (and the context menus they raise) over the page view.
    bool ApplicationEvents1Message(QObject *target, QEvent *event) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate(const QUrl &statsPage, web::WebModule *webModule);
    void connectControls();
    bool isInsidePage(const QObject *target) const;

    std::unique_ptr<Ui::TForm3> ui;
};
