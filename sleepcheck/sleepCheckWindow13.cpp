#include "sleepcheck/sleepCheckWindow13.h"

#include "tracking/assertions/pmAssertionManagement.h"

sleepCheckWindow13::sleepCheckWindow13(QWidget* parent) : fw::Window(parent) {}

sleepCheckWindow13::~sleepCheckWindow13() = default;

void sleepCheckWindow13::Open()
{
    isOpen_ = true;
}

void sleepCheckWindow13::Close()
{
    isOpen_ = false;
}

void sleepCheckWindow13::cleanedUpNameMessage(QString& name, QString& message, ns::Ref<ns::Image>& icon)
{
    pmAssertionManagement::cleanedUpNameMessage(name, message, icon);
}
