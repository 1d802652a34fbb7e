// The smallest Vantrel script: prints a greeting through the native console.
console.log("Hello from Vantrel");
