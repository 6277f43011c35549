#include "app/print_options.h"

#include <QCheckBox>
#include <QPrintDialog>
#include <QVBoxLayout>
#include <QWidget>

QCheckBox *addTermInBlackOption(QPrintDialog &dialog, bool checked)
{
    auto *page = new QWidget(&dialog);
    page->setObjectName(QStringLiteral("HandoutOptions"));
    page->setWindowTitle(QStringLiteral("讲义"));
    auto *box = new QCheckBox(QStringLiteral("检索词印成黑色(&K)"), page);
    box->setObjectName(QStringLiteral("TermBlackBox"));
    box->setToolTip(QStringLiteral("不勾选时，检索词照屏幕上一样印成红色"));
    box->setChecked(checked);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(box);
    layout->addStretch();
    dialog.setOptionTabs({page});
    return box;
}
