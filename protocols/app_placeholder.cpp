// Keeps the application library non-empty until the protocols arrive.
namespace { [[maybe_unused]] int appPlaceholder = 0; }
