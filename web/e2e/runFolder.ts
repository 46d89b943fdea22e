// The environment variable naming the folder that lives as long as one run of the browser tests.
export const RUN_FOLDER_VARIABLE = 'QUORIN_E2E_RUN_FOLDER';
