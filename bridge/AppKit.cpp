/*
 * Fills AppKit's global class and shared-object pointers in init() and clears them in
 * resetForTesting(), while the remaining classes are looked up on first use through function-local
 * caches. Readers of the globals depend on init() having run first. The separator colour is owned
 * by a function-local static Ref, so the raw pointer published in NSColor_seperatorColorToUse
 * refers to an object that this file keeps holding.
 */
#include "bridge/AppKit.h"

#include "bridge/SystemVersion.h"

namespace AppKit {

namespace {

// Keeps the separator colour alive for the run; the property hands out its pointer.
ns::Ref<ns::Color>& separatorColor()
{
    // Function-local so it exists before init() runs; the raw global pointer is valid only while
    // this Ref holds the colour.
    static ns::Ref<ns::Color> color;
    return color;
}

}

void init()
{
    NSGraphicsContextClass = ns::Class::named(u"NSGraphicsContext");
    NSColorSpaceClass = ns::Class::named(u"NSColorSpace");
    NSColorClass = ns::Class::named(u"NSColor");
    NSViewClass = ns::Class::named(u"NSView");
    NSImageClass = ns::Class::named(u"NSImage");
    NSFontClass = ns::Class::named(u"NSFont");
    // The shared workspace is asked for only when the class exists; otherwise the property stays
    // nil.
    NSWorkspace_sharedWorkspace = ns::Class::named(u"NSWorkspace") ? ns::Workspace::shared() : nullptr;
    NSApplicationSharedApplication = ns::Class::named(u"NSApplication") ? ns::Application::shared() : nullptr;
    // Both property names get the same shared application pointer, nil included.
    NSApplication_sharedApplication = NSApplicationSharedApplication;
    // The colour is stored in the owning Ref first, so the pointer taken on the next line comes
    // from the held object.
    separatorColor() = ns::Color::system(ns::systemVersionFlags().atLeastMojave ? QStringLiteral("separatorColor")
                                                                                 : QStringLiteral("gridColor"));
    NSColor_seperatorColorToUse = separatorColor().get();
}

void resetForTesting()
{
    NSGraphicsContextClass = NSColorSpaceClass = NSColorClass = NSViewClass = NSImageClass = NSFontClass = nullptr;
    NSWorkspace_sharedWorkspace = nullptr;
    NSApplicationSharedApplication = NSApplication_sharedApplication = nullptr;
    NSColor_seperatorColorToUse = nullptr;
    // The raw pointer was cleared on the line above, so no property is left pointing at the colour
    // this releases.
    separatorColor() = nullptr;
}

// Each accessor has its own static cache, so each name is resolved separately, on that accessor's
// first call.
const ns::Class* NSAppearanceClass() { static ns::CachedClass c; return c.get(u"NSAppearance"); }
const ns::Class* NSWindowClass() { static ns::CachedClass c; return c.get(u"NSWindow"); }
const ns::Class* NSSharingServiceClass() { static ns::CachedClass c; return c.get(u"NSSharingService"); }
const ns::Class* NSAnimationContextClass() { static ns::CachedClass c; return c.get(u"NSAnimationContext"); }
const ns::Class* NSRunningApplicationClass() { static ns::CachedClass c; return c.get(u"NSRunningApplication"); }
const ns::Class* NSBezierPathClass() { static ns::CachedClass c; return c.get(u"NSBezierPath"); }
const ns::Class* NSEventClass() { static ns::CachedClass c; return c.get(u"NSEvent"); }

ns::DocumentController* NSDocumentControllerSharedDocumentController()
{
    // A static const set on the first call, so resetForTesting never clears it.
    static ns::DocumentController* const controller
        = ns::Class::named(u"NSDocumentController") ? ns::DocumentController::shared() : nullptr;
    return controller;
}

}
