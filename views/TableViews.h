#pragma once

// Makes table documents open in the table view inside a table-document frame (for templates
// that name no view or frame of their own). The application calls it once at start-up.
void InstallTableViews();
