// Making the process a foreground application with its windows in front.
#pragma once

void BringProcessToForeground();
