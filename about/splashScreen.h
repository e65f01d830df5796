#pragma once
// The welcome window: seven pages that introduce the program (what it does while the Mac
// sleeps, the calendar with its colour legend, the sidebar, the sleep check, the settings
// editor, the overview and a thank-you), shown as a sheet on the history window. A new
// window is made for every showing. Next and Prev slide the pages; the first page shows
// the picture for the window's appearance with the three zoom layers looping over it.
//
// The class is one window; its parts live in files of their own: the form
// (splashScreenForm.cpp), the navigation, the slide and the window's events
// (splashScreen.cpp) and the icon zoom (splashScreenIcon.cpp).
#include "about/welcome_zLayerView.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/ContainerControl.h"
#include "fw/ui/PagePanel.h"
#include "fw/ui/ImageWell.h"
#include "fw/ui/Label.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/Window.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

class NCWindowBackgroundManager;
class contentCacheCanvas;

// A panel of pages of which one shows at a time; each page fills the panel. Changing the
// selected page raises ChangeHandler.
using splashScreenPagePanel = fw::PagePanel;

class splashScreen : public fw::Window {
    Q_OBJECT

public:
    // A legend symbol: a small rounded box with a border in the separator colour and a
    // fill chosen by its window from its index. The colours are names of system colours,
    // drawn in the appearance the symbol draws in.
    class lengendSymbol : public QWidget, public fw::Control {
    public:
        lengendSymbol(QWidget* parent, int index);
        int index() const { return index_; }

        // The box's style; a fill name of nothing leaves the box unfilled.
        double borderWidth = 0;
        double cornerRadius = 0;
        QString borderColorName;
        QString fillColorName;
        // The colours as drawn now.
        QColor borderColor() const;
        QColor fillColor() const;

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        int index_;
    };

    class legendLabel : public fw::Label {
    public:
        legendLabel(QWidget* parent, int index) : fw::Label(parent), index_(index) {}
        int index() const { return index_; }

    private:
        int index_;
    };

    // The zoom layers of the first page.
    class zLayer : public welcome_zLayerView {
    public:
        zLayer(QWidget* parent, int index) : welcome_zLayerView(parent, index) {}
    };

    splashScreen();
    ~splashScreen() override;

    // The title of the first page and of the Help menu's welcome item.
    static QString kCaptionTitle(const QString& language = {});

    // Whether Close asks before the last page; true in every new window.
    bool askToSkip = true;
    bool isAnimatingTheIcon() const { return isAnimatingTheIcon_; }

    static constexpr int kPageCount = 7;

    // Controls.
    fw::PushButton& prevButton() const { return *mprevButton; }
    fw::PushButton& skipButton() const { return *mskipButton; }
    fw::PushButton& nextButton() const { return *mnextButton; }
    splashScreenPagePanel& PagePanel1() const { return *mPagePanel1; }
    fw::Label& introDescription() const { return *mintroDescription; }
    fw::Label& introTitle() const { return *mintroTitle; }
    fw::ImageWell& introAppIcon() const { return *mintroAppIcon; }
    fw::Label& introSubTitle() const { return *mintroSubTitle; }
    fw::Canvas& legendPanel() const { return *mlegendPanel; }
    lengendSymbol& lengendSymbolAt(int index) const { return *mlengendSymbol.at(std::size_t(index)); }
    legendLabel& legendLabelAt(int index) const { return *mlegendLabel.at(std::size_t(index)); }
    fw::Label& calendarViewTitle() const { return *mcalendarViewTitle; }
    fw::Label& calendarDescription() const { return *mcalendarDescription; }
    fw::ImageWell& calendarScreenShot() const { return *mcalendarScreenShot; }
    fw::Label& sidebarTitle() const { return *msidebarTitle; }
    fw::Label& sidebarDescription() const { return *msidebarDescription; }
    fw::ImageWell& sideBarscreenshot() const { return *msideBarscreenshot; }
    fw::Label& sleepCheckTitle() const { return *msleepCheckTitle; }
    fw::Label& sleepCheckDescription() const { return *msleepCheckDescription; }
    fw::ImageWell& sleepCheckScreenShot() const { return *msleepCheckScreenShot; }
    fw::Label& settingsTitle() const { return *msettingsTitle; }
    fw::Label& settingsDescription() const { return *msettingsDescription; }
    fw::ImageWell& settingsScreenshot() const { return *msettingsScreenshot; }
    fw::Label& overviewDescription() const { return *moverviewDescription; }
    fw::ImageWell& overviewScreenshot() const { return *moverviewScreenshot; }
    fw::Label& overViewTitle() const { return *moverViewTitle; }
    fw::Label& thankyouDescription() const { return *mthankyouDescription; }
    fw::Label& thankYouTitle() const { return *mthankYouTitle; }
    zLayer& zLayerAt(int index) const { return *mzLayer.at(std::size_t(index)); }
    contentCacheCanvas& contentCacheCanvas1() const { return *mcontentCacheCanvas1; }
    NCWindowBackgroundManager& NCWBM() const { return *mNCWBM; }

    // Handlers.
    virtual void prevButton_Action(fw::PushButton& sender);
    virtual void skipButton_Action(fw::PushButton& sender);
    virtual void nextButton_Action(fw::PushButton& sender);
    virtual void PagePanel1_Change(splashScreenPagePanel& sender);
    virtual void introAppIcon_Open(fw::ImageWell& sender);
    virtual void lengendSymbol_Open(lengendSymbol& sender);

    void Open() override;
    void Paint(fw::Graphics& g, const fw::PaintAreas& areas) override;
    // Escape presses Close, the window's cancel button.
    bool KeyDown(const QString& key) override;

    // The named image each page shows in its screenshot well, none for pages without one.
    static QString screenshotName(int page);

    // The two halves of the page slide, before and after the selected page changes; true
    // for a move to the next page.
    virtual void prepareAnimation(bool forward);
    virtual void animate(bool forward);

private:
    void CreateControls();
    // Starts the zoom of the first page while it is off, else stops it.
    void animateTheIcon();
    fw::ImageWell* screenshotWell(int page) const;

    bool isAnimatingTheIcon_ = false;

    fw::PushButton* mprevButton = nullptr;
    fw::PushButton* mskipButton = nullptr;
    fw::PushButton* mnextButton = nullptr;
    splashScreenPagePanel* mPagePanel1 = nullptr;
    fw::Label* mintroDescription = nullptr;
    fw::Label* mintroTitle = nullptr;
    fw::ImageWell* mintroAppIcon = nullptr;
    fw::Label* mintroSubTitle = nullptr;
    fw::Canvas* mlegendPanel = nullptr;
    std::array<lengendSymbol*, 3> mlengendSymbol{};
    std::array<legendLabel*, 3> mlegendLabel{};
    fw::Label* mcalendarViewTitle = nullptr;
    fw::Label* mcalendarDescription = nullptr;
    fw::ImageWell* mcalendarScreenShot = nullptr;
    fw::Label* msidebarTitle = nullptr;
    fw::Label* msidebarDescription = nullptr;
    fw::ImageWell* msideBarscreenshot = nullptr;
    fw::Label* msleepCheckTitle = nullptr;
    fw::Label* msleepCheckDescription = nullptr;
    fw::ImageWell* msleepCheckScreenShot = nullptr;
    fw::Label* msettingsTitle = nullptr;
    fw::Label* msettingsDescription = nullptr;
    fw::ImageWell* msettingsScreenshot = nullptr;
    fw::Label* moverviewDescription = nullptr;
    fw::ImageWell* moverviewScreenshot = nullptr;
    fw::Label* moverViewTitle = nullptr;
    fw::Label* mthankyouDescription = nullptr;
    fw::Label* mthankYouTitle = nullptr;
    std::array<zLayer*, 3> mzLayer{};
    contentCacheCanvas* mcontentCacheCanvas1 = nullptr;
    NCWindowBackgroundManager* mNCWBM = nullptr;
};
