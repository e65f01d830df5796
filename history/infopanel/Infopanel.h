#pragma once
// The record info panel: the explanation of one record of the calendar in the history
// window's sidebar (and alone in a record info window). A header text (title, times,
// summary, reasons, an error), the insomnia gauge, a suggestions button and a list of
// rows: wake reasons, assertions and the settings recorded with the sleep. Assigning the
// record rebuilds all of it and makes the panel exactly as tall as its content.
#include "fw/ui/ContainerControl.h"
#include "tracking/assertions/pmAssertion.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class aggregatedDataObject;
class infoPanelInfoListItem;
class KLGaugeInsomnia;
class shChartTimedItem;
class shChartDarkWake;
class QTextCursor;

namespace fw {
class Canvas;
class PushButton;
class TextArea;
}

class Infopanel : public fw::ContainerControl {
    Q_OBJECT

public:
    // 300 × 300 points at design; its host places it and the panel sets its own height.
    explicit Infopanel(QWidget* parent);
    ~Infopanel() override;

    // The record shown; setting it rebuilds the panel (nullptr empties it) and raises changed.
    std::shared_ptr<shChartTimedItem> chartItem() const { return mchartGroup; }
    void setChartItem(const std::shared_ptr<shChartTimedItem>& item);

    // Read while the panel is built; the host sets them before chartItem.
    bool isMacBook = false;
    std::shared_ptr<aggregatedDataObject> overviewData;

    // Shows every assertion instead of the filtered set; kept in the user default
    // "infoPanel.showAllAssertions" and read again whenever a panel opens.
    static bool showAllAssertions() { return mshowAllAssertions; }
    static void setShowAllAssertions(bool on);
    // The view options' "Hide Power Management Items"; no row reads it yet.
    static inline bool hidePowerManagement = false;

    fw::TextArea* TextArea1() const { return textArea_; }
    fw::Canvas* infoListGroup() const { return listGroup_; }
    KLGaugeInsomnia* insomniaGauge() const { return gauge_; }
    fw::PushButton* suggestionsButton() const { return suggestions_; }
    // The rows in display order.
    std::vector<infoPanelInfoListItem*> listItems() const;

    // The help page for the record shown. forSuggestions asks whether the record has a page
    // of its own: a sleep without a specific page then gives "index.html".
    virtual QString contextualHelpPage(bool forSuggestions = false) const;
    // Opens the help viewer on that page.
    virtual void displayContextHelp();

    // The header as plain text.
    QString summaryText() const;

    // Raised for the host at the end of Open and of every assignment of chartItem.
    std::function<void()> OpenEvent;
    std::function<void()> changed;

    void Open() override;

    // Localizable texts, English by default.
    static QString kCaptionPotentialSoftwareCauses(const QString& language = {});
    static QString kErrorMessageInsuffcientData(const QString& language = {});
    static QString kCaptionActivity(const QString& language = {});
    static QString kCaptionWokenBy(const QString& language = {});
    static QString kCaptionSleepBy(const QString& language = {});
    static QString kCaptionSystemSettings(const QString& language = {});
    static QString kCaptionStarted(const QString& language = {});
    static QString kCaptionEnded(const QString& language = {});
    static QString kCaptionDuration(const QString& language = {});

    // The recorded settings each kind of record lists, in display order.
    static QStringList sleepSettingKeys(bool macBook);
    static QStringList darkWakeSettingKeys(bool macBook);
    static QStringList didNotSleepSettingKeys();
    static QStringList noteSettingKeys(bool macBook);

    // The assertions a record explains itself with: drops the process-assertion types that
    // say nothing about the record (those of a Mac that did not sleep differ).
    static void filterAssertions(pmAssertionList& list, bool didNotSleep);

protected:
    // A change of appearance gives the rows the alternating colours of the new one.
    void changeEvent(QEvent* event) override;

private:
    friend class InfopanelTestAccess;
    struct Rebuild;

    void addListItem(infoPanelInfoListItem* row);
    void removeListItems();
    void updateLayout();
    void addAssertionsToPanel(pmAssertionList& assertions);
    void addSettingsToPanel(const QString& settings, const QStringList& keys);
    void addErrorToHeader(const QString& text, const QFont& font, const QColor& color);

    void TextArea1_Open();
    void insomniaGauge_Open();
    void insomniaGauge_formatValue(double value, QString& text) const;

    void showDarkWake(Rebuild& state, shChartDarkWake& darkWake);
    void showScreenOff(Rebuild& state);
    void showNote(Rebuild& state, QTextCursor& cursor);
    void writeHeaderBlock(Rebuild& state, QTextCursor& cursor);
    void sizeHeader();

    static inline bool mshowAllAssertions = false;

    std::shared_ptr<shChartTimedItem> mchartGroup;
    std::vector<QPointer<infoPanelInfoListItem>> infoListItems;
    fw::TextArea* textArea_ = nullptr;
    fw::Canvas* listGroup_ = nullptr;
    KLGaugeInsomnia* gauge_ = nullptr;
    fw::PushButton* suggestions_ = nullptr;
};
