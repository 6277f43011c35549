#include "app/startup.h"

#include "base/after_first_paint.h"
#include "app/appearance.h"
#include "app/font_configuration.h"
#include "app/tangshi.h"
#include "app/vennali_application.h"
#include "collection/collection_file.h"
#include "base/window_placement.h"
#include "about/Unit3.h"
#include "base/process.h"
#include "promo/zhua.h"

#include <memory>

namespace {

// The window opens where it was designed to, but never partly off a screen
// smaller than the designer's.
constexpr QPoint kDesignedPosition(320, 521);

} // namespace

int runProgram(int argc, char **argv)
{
    // Everything that changes the environment comes first: it is not for
    // changing while another thread may read it.
    prepareProcess();
    const std::future<void> fontConfiguration = loadFontConfigurationInBackground();
    // Deriving the key and reading the list take longer than everything else
    // before the first paint; they run meanwhile on a thread of their own.
    std::future<collection::OpenedCollection> collection
        = collection::openCollectionInBackground(collection::kCollectionFileName);
    VennaliApplication app(argc, argv);
    // The windows' first text asks fontconfig. Should the loading still be
    // under way, waiting for it is shorter than the main thread loading it
    // all over again beside it.
    fontConfiguration.wait();
    return runVennali(app, std::move(collection));
}

int runVennali(VennaliApplication &app)
{
    return runVennali(app, collection::openCollectionWhenAsked(collection::kCollectionFileName));
}

int runVennali(VennaliApplication &app, std::future<collection::OpenedCollection> collection)
{
    applyLook(app);

    std::unique_ptr<Tftangshi> ftangshi;
    const bool created = reportFailures([&] {
        try {
            ftangshi = std::make_unique<Tftangshi>(std::move(collection));
        } catch (...) {
            // The start-up error box wears the program's icon as every
            // window does.
            applyWindowIcon(app);
            throw;
        }
    });
    if (!created)
        return 1;

    placement::moveOntoScreen(*ftangshi, kDesignedPosition);
    ftangshi->show();

    // Then the About dialog, which starts loading its page, and the link
    // rotator, whose fetch timer starts counting. They come right after the
    // main window's first paint, so the web engine's start never delays it.
    std::unique_ptr<TForm3> Form3;
    std::unique_ptr<Tfz> fz;
    runAfterFirstPaint(ftangshi.get(), [&] {
        applyWindowIcon(app);
        // Now the window is mapped, its frame is known: place it again,
        // title bar included.
        placement::moveOntoScreen(*ftangshi, kDesignedPosition);
        // No parent widget: with Qt 6.8 a web view anywhere below the main
        // window, even inside a dialog of its own, makes Qt create the main
        // window's native window anew, so the window vanished and came back
        // a second after start. The dialog is still the main window's
        // transient when it shows (Tftangshi::showModalProgramWindow).
        Form3 = std::make_unique<TForm3>(nullptr);
        ftangshi->attachAboutDialog(Form3.get());
        fz = std::make_unique<Tfz>(ftangshi->linkLabel());
        ftangshi->attachLinkRotator(fz.get());
    });
    return app.exec();
}
