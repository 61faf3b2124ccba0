# Build-time defaults of the deployment settings. Each can be overridden at run time by the deployment
# file or the environment (see docs/deployment.md). Secrets have no build-time value on purpose.
set(ZARVO_DEFAULT_API_HOST "api.zarvodesk.com" CACHE STRING "Default API host (https:// and wss:// are derived from it)")
set(ZARVO_DEFAULT_IMAGE_CDN_HOST "img.zarvodesk.com" CACHE STRING "Default image CDN host")
set(ZARVO_DEFAULT_WEBSITE "https://www.zarvodesk.com" CACHE STRING "Product web site address")
set(ZARVO_DEFAULT_DEPLOYMENT_FILE "/etc/zarvodesk/deployment.json" CACHE STRING "Deployment file read when ZARVODESK_DEPLOYMENT_FILE is unset")
