#include "UiLoader.h"

#include "runtime/uLexivane.h"

#include <QDir>
#include <QFile>

namespace lxpreview {

using namespace lx;

QWidget* TLoader::createWidget(const QString& className, QWidget* parent, const QString& name) {
    const QString bare = className.section(QLatin1String("::"), -1);
    QWidget* w = nullptr;
    if (FComponents && bare == QLatin1String("TLXForm"))
        w = new TLXForm(parent);
    else if (FComponents && bare == QLatin1String("TLXApp"))
        w = new TLXApp(parent);
    else if (FComponents && bare == QLatin1String("TLXResource"))
        w = new TLXResource(parent);
    else if (!FComponents && bare.startsWith(QLatin1String("TLX")))
        w = new QWidget(parent); // a hidden placeholder: nothing of the form to show
    else if (parent && FDepth < 4 && !availableWidgets().contains(className))
        w = SubForm(bare, parent, name);
    if (w) {
        w->setObjectName(name);
        if (!FComponents && bare.startsWith(QLatin1String("TLX")))
            w->hide();
        return w;
    }
    return QUiLoader::createWidget(className, parent, name);
}

QWidget* TLoader::SubForm(const QString& cls, QWidget* parent, const QString& name) {
    QFile f(QDir(FDir).filePath(cls + QLatin1String(".ui")));
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    TLoader sub(FDir, FComponents, FDepth + 1);
    QWidget* w = sub.load(&f, parent);
    if (!w)
        return nullptr;
    w->setWindowFlags(Qt::Widget);
    // In the program the instance is of its own class, and a sub-form
    // with its own form component finds its texts under the class name
    // (ContactCard.lblPhone.text). The loaded stand-in is a plain widget,
    // so its component files the instance under that name instead.
    for (TLXForm* lx : w->findChildren<TLXForm*>(Qt::FindDirectChildrenOnly))
        lx->GetRepository().Update(name.toStdString(), cls.toStdString());
    return w;
}

} // namespace lxpreview
