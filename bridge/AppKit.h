#pragma once
// The AppKit module's ground floor: AppKit's classes and shared objects, looked up once.
#include "bridge/nsAppKit.h"

namespace AppKit {

// Set by init(), in this order; nil before.
inline const ns::Class* NSGraphicsContextClass = nullptr;
inline const ns::Class* NSColorSpaceClass = nullptr;
inline const ns::Class* NSColorClass = nullptr;
inline const ns::Class* NSViewClass = nullptr;
inline const ns::Class* NSImageClass = nullptr;
inline const ns::Class* NSFontClass = nullptr;
inline ns::Workspace* NSWorkspace_sharedWorkspace = nullptr;
inline ns::Application* NSApplicationSharedApplication = nullptr;
inline ns::Application* NSApplication_sharedApplication = nullptr;
// "separatorColor" from macOS 10.14 (the kit's Mojave flag), "gridColor" before.
inline ns::Color* NSColor_seperatorColorToUse = nullptr;

// Called once by the kit's set-up, after the system version flags and Foundation::init.
void init();
// Puts the properties above back to nil, as before init(); for tests only.
void resetForTesting();

// Looked up on their first read and kept, also when the lookup gave nil.
const ns::Class* NSAppearanceClass();
const ns::Class* NSWindowClass();
const ns::Class* NSSharingServiceClass();
const ns::Class* NSAnimationContextClass();
const ns::Class* NSRunningApplicationClass();
const ns::Class* NSBezierPathClass();
const ns::Class* NSEventClass();
ns::DocumentController* NSDocumentControllerSharedDocumentController();

}
