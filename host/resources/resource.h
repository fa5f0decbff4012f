// Resource identifiers of morphdesk.
#define IDI_APP_ICON 101
